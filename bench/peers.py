"""Plain-Python peers of the native code the benchmark measures: the same work, written as a
Python developer would, against the same stand-in."""
import cchardet


def load_text(path):
    """The text viewer's load: read, detect the encoding, decode and split into lines with
    universal line ends."""
    with open(path, "rb") as f:
        data = f.read()
    bom = data[:4]
    encoding = cchardet.detect(data).get("encoding")
    del data
    with open(path, "r", encoding=encoding) as f:
        lines = f.readlines()
    if lines and not lines[-1].endswith("\n"):
        lines[-1] += "\n"
    return bom, lines


def folder_size(path):
    """The folder-size worker: du's size field as text."""
    import subprocess
    r = subprocess.run(["sh", "-c", "du -sh '%s'" % path.replace("'", "'\"'\"'")], capture_output=True)
    fields = r.stdout.split()
    if not fields:
        return None
    size = fields[0].decode("utf-8", "replace")
    for unit in ("K", "M", "G", "T"):
        size = size.replace(unit, " %sB" % unit)
    return "The size is: " + size


def browser_methods(main):
    """The browser's key handlers of ZELmain in plain Python, as a dict of name: function (a
    subclass made of them runs them against the same screen)."""
    ePoint = main.ePoint

    def stop_marquee_timer(self):
        if hasattr(self, "anim_timer"):
            self.anim_timer.stop()

    def park(self):
        widget = self["anim"].instance
        widget.hide()
        widget.move(ePoint(-500, -500))
        stop_marquee_timer(self)

    def row_name(text):
        try:
            if text.endswith("/"):
                text = text.rstrip(text[-1])
        except Exception:
            pass
        try:
            text = text.split("/")[-1]
        except Exception:
            pass
        return text

    def start_animate(self, text=""):
        active = self.ACTIVE_LIST
        index = active.getSelectionIndex()
        folder = self.SOURCELIST.getCurrentDirectory()
        if folder == "" or index == 0:
            park(self)
            return
        widget = active.instance
        position = widget.position()
        x, y = position.x(), position.y()
        height = widget.size().height()
        top = index * 80 % height + y
        self["anim"].instance.move(ePoint(x + 75, top))
        name = row_name(text)
        if len(name) <= (50 if self.SOURCELIST.canDescent() else 45):
            park(self)
            return
        self["anim"].setText(name)
        self.vrti = False
        self.anim_text_to_draw = name + "          "
        self.anim_index = 0
        self.animate_text(False)
        stop_marquee_timer(self)
        self.sleep_animate(0.8, name)

    def show_pane_folder(self, side):
        folder = self["list_" + side].getCurrentDirectory()
        label = self["leftPath" if side == "left" else "rightPath"]
        if self._TRUNCATE_PATH:
            folder = main.truncatePath(folder, label)
        label.setText(folder)

    def activate(self, side):
        left = side == "left"
        list_left, list_right = self["list_left"], self["list_right"]
        list_left.selectionEnabled(1 if left else 0)
        list_right.selectionEnabled(0 if left else 1)
        active, other = (list_left, list_right) if left else (list_right, list_left)
        self.SOURCELIST = active
        self.TARGETLIST = other
        self.ACTIVE_LIST = active
        self.AKTIVNALISTA = side
        self.start_animate(self.ACTIVE_LIST.getFilename())
        show_pane_folder(self, side)
        show_pane_folder(self, "right" if left else "left")

    def keyLeft(self):
        activate(self, "left")

    def keyRight(self):
        activate(self, "right")

    def keyUp(self):
        self.ACTIVE_LIST.up()
        self.start_animate(self.ACTIVE_LIST.getFilename())

    def keyDown(self):
        self.ACTIVE_LIST.down()
        self.start_animate(self.ACTIVE_LIST.getFilename())

    def pageUp(self):
        self.ACTIVE_LIST.pageUp()
        self.start_animate(self.ACTIVE_LIST.getFilename())

    def pageDown(self):
        self.ACTIVE_LIST.pageDown()
        self.start_animate(self.ACTIVE_LIST.getFilename())

    def doRefresh(self, seconds=1, auto_refresh=False):
        self["list_right"].refresh()
        self["list_left"].refresh()

    def ok(self):
        if self.ACTIVE_LIST.getFilename() == "dodaj_novi_izvor":
            return self.offer_network_source()
        source = self.SOURCELIST
        if source.canDescent():
            source.descent()
            self.doRefresh()
            self.start_animate(self.ACTIVE_LIST.getFilename())
            fitted = self._TRUNCATE_PATH
            show_pane_folder(self, "right" if fitted else "left")
            show_pane_folder(self, "left" if fitted else "right")
            return
        self.onFileAction()

    return {"keyLeft": keyLeft, "keyRight": keyRight, "keyUp": keyUp, "keyDown": keyDown, "pageUp": pageUp,
            "pageDown": pageDown, "doRefresh": doRefresh, "ok": ok, "start_animate": start_animate}


def peer_screen(main, screen):
    """A screen of a subclass of ZELmain whose key handlers are the plain-Python ones, holding
    the same widgets and state as `screen`."""
    cls = type("PeerZELmain", (type(screen),), browser_methods(main))
    peer = dict.__new__(cls)
    dict.update(peer, screen)
    peer.__dict__.update(screen.__dict__)
    return peer


SEARCH_QUERY = "\n".join(" " * n + t for n, t in [
    (0, "query SuggestSearch($q: String!) {"),
    (14, "mainSearch(first: 20, options: {searchTerm: $q, type: TITLE}) {"),
    (16, "edges {"), (18, "node {"), (20, "entity {"), (22, "... on Title {"),
    (24, "id"), (24, "titleText { text }"), (24, "releaseYear { year }"),
    (22, "}"), (20, "}"), (18, "}"), (16, "}"), (14, "}"), (12, "}"),
])
SEARCH_AGENT = ("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                "Chrome/120.0.0.0 Safari/537.36")


def title_search(plugin, screen, term):
    """The result screen's title search: the same POST, read within the same size and time
    bounds, and the answer's titles as the same numbered rows in the same list."""
    import requests
    import time
    origin = plugin.IMDB_ORIGIN
    headers = {"accept": "application/graphql+json, application/json", "content-type": "application/json",
               "user-agent": SEARCH_AGENT, "origin": origin, "referer": origin + "/",
               "x-imdb-client-name": "imdb-web-next-localized"}
    body = {"query": SEARCH_QUERY, "operationName": "SuggestSearch", "variables": {"q": term}}
    seconds, limit = plugin.SEARCH_TIMEOUT, plugin.SEARCH_MAX_BYTES
    deadline = time.monotonic() + seconds
    with requests.post(plugin.IMDB_GRAPHQL_URL, headers=headers, json=body, timeout=(seconds, seconds),
                       stream=True) as answer:
        answer.raise_for_status()
        content = b""
        for chunk in answer.iter_content(65536):
            content += chunk
            if len(content) > limit or time.monotonic() > deadline:
                raise IOError("answer too large or too slow")
        import json
        data = json.loads(content)
    screen.imdbList = []
    edges = data.get("data", {}).get("mainSearch", {}).get("edges", [])
    for number, edge in enumerate(edges, 1):
        entity = edge.get("node", {}).get("entity", {}) if isinstance(edge, dict) else None
        if not entity or not isinstance(entity, dict):
            continue
        name = entity.get("titleText", {}).get("text", "Unknown")
        ident = entity.get("id", "")
        text = "%d.    %s" % (number, name)
        release = entity.get("releaseYear")
        if isinstance(release, dict) and release and release.get("year") is not None:
            text += " (%s)" % release.get("year")
        screen.imdbList.append((text, "", ident if isinstance(ident, str) else "", ""))
    screen["imdbList"].setList(screen.imdbList)
