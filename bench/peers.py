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


def fit_path(path, label):
    """The path fitting of the path labels: the folder shortened, leading folders first, until
    its width as rendered in `label` fits the label's own width; whatever fails ends it with
    the path as far as it got."""
    def width(text):
        widget = label.instance
        widget.setNoWrap(1)
        label.setText(str(text))
        return widget.calculateSize().width()

    try:
        if path != "/":
            path = path.rstrip("/")
        available = label.instance.size().width()
        if width(path) <= available:
            return path
        parts = path.split("/")
        # Each dropped leading folder becomes one ".../".
        for i in range(len(parts)):
            candidate = "/" + ".../" * max(i - 1, 0) + "/".join(parts[i:])
            if width(candidate) <= available:
                return candidate
        # Then the last folder alone, cut from its start behind "...".
        prefix = ".../" * max(len(parts) - 2, 0) + "..."
        room = available - width(prefix)
        last = parts[-1]
        for j in range(len(last)):
            if width(last[j:]) < room:
                return prefix + last[j:]
    except Exception:
        pass
    return path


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

    def sleep_animate(self, sec=1, text=""):
        self.vrti = True
        timer = main.eTimer()
        self.anim_timer = timer
        try:
            self.anim_timer_conn = timer.timeout.connect(self.animate_text)
        except Exception:
            timer.callback.append(self.animate_text)
        timer.start(int(sec * 1000), True)

    def animate_text(self, vrti=False, text=""):
        limit = 50 if self.SOURCELIST.canDescent() else 45
        ring = self.anim_text_to_draw
        if len(ring) - 9 <= limit:
            return
        widget = self["anim"].instance
        widget.show()
        if not self.vrti:
            widget.hide()
            return
        index = self.anim_index
        self["anim"].setText(ring[index:] + ring[:index])
        index += 1
        if index >= len(ring):
            index = 0
        self.anim_index = index
        self.anim_timer.start(80, True)

    def show_pane_folder(self, side):
        folder = self["list_" + side].getCurrentDirectory()
        label = self["leftPath" if side == "left" else "rightPath"]
        if self._TRUNCATE_PATH:
            folder = fit_path(folder, label)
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
            "pageDown": pageDown, "doRefresh": doRefresh, "ok": ok, "start_animate": start_animate,
            "sleep_animate": sleep_animate, "animate_text": animate_text}


def peer_screen(main, screen):
    """A screen of a subclass of ZELmain whose key handlers are the plain-Python ones, holding
    the same widgets and state as `screen`."""
    cls = type("PeerZELmain", (type(screen),), browser_methods(main))
    peer = dict.__new__(cls)
    dict.update(peer, screen)
    peer.__dict__.update(screen.__dict__)
    return peer


