"""Sample web answers for trying the modules' web lookups on a machine without internet.

start() runs a small HTTP server on 127.0.0.1 that answers as the title search and the film
database do, from a few invented films and invented people (SAMPLE_FILMS, SAMPLE_PEOPLE: sample
data, no real titles or persons), with pictures drawn with PIL (a colour and a caption). It
returns a DemoWeb; web.point(plugin) points the module's web addresses at it (the module values
read when used: the title-search address, the film-database address and key, the picture
server), gives the film-record stand-in the sample records, and sets the search text when it is
empty; web.stop() puts back what point() changed and ends the server.

The title search answers every term with the sample films whose title holds it (any case), or
with all of them when none does. The film database answers the paths the details, person and
favourites screens ask:
  movie/<imdb id>, movie/<imdb id>/videos, find/<imdb id>?external_source=imdb_id,
  tv/<id>, tv/<id>/images, search/person?query=<name>, person/<id>,
  person/<id>/movie_credits, person/<id>/images
Pictures are served under /pictures/ at any size path; unknown paths get the service's 404.

For the subtitle seeker, web.point_seeker(util) points the framework's subtitle-server client at
/subtitles/search, which answers a JSON list of subtitle entries of the sample films whose title
holds the asked title (and of the asked year, when one is given), one per asked language that
the samples have (SUBTITLE_LANGUAGES; all of them when none is asked); each entry's link is a
sample subtitle file under /subtitles/. For the translator, web.point_translator(core) points its
address template at /m, which answers a page shaped as the translation service's mobile page:
the sample translation of a few phrases (PHRASES), any other text tagged as a sample."""
import hashlib
import html
import importlib
import io
import json
import re
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

# ---------------------------------------------------------------------------------------------
# Sample data: invented films and invented people
# ---------------------------------------------------------------------------------------------

SEARCH_TEXT = "Harbour"

SAMPLE_FILMS = [
    {"imdb": "tt9900001", "tmdb": 990001, "type": "movie", "title": "Harbour of Paper Boats", "year": 2011,
     "director": "Mara Invent", "writer": "Mara Invent",
     "actors": ["Lio Sample", "Tessa Demo", "Ivo Placeholder", "Nina Example"],
     "plot": "Sample data: a harbour town folds its letters into boats and sends them to sea.",
     "genre": "Drama", "country": "Sampleland", "runtime": "101 min", "rating": "7.4", "votes": "1,204",
     "studio": "Demo Pictures", "released": "2011-04-02", "rated": "PG", "metascore": "68"},
    {"imdb": "tt9900002", "tmdb": 990002, "type": "movie", "title": "The Quiet Relay", "year": 2019,
     "director": "Petar Mock", "writer": "Ana Stub",
     "actors": ["Tessa Demo", "Ole Fixture", "Ana Stub", "Lio Sample"],
     "plot": "Sample data: four runners carry one message across a silent country.",
     "genre": "Thriller", "country": "Sampleland", "runtime": "94 min", "rating": "6.8", "votes": "877",
     "studio": "Demo Pictures", "released": "2019-10-11", "rated": "PG-13", "metascore": "61"},
    {"imdb": "tt9900003", "tmdb": 990003, "type": "series", "title": "Lanterns of Bistra", "year": 2022,
     "director": "N/A", "creator": "Vera Draft", "writer": "Vera Draft",
     "actors": ["Nina Example", "Ole Fixture", "Ivo Placeholder", "Ana Stub"],
     "plot": "Sample data: a mountain village keeps its lanterns lit for a traveller who never comes.",
     "genre": "Mystery", "country": "Sampleland", "runtime": "48 min", "rating": "8.1", "votes": "2,310",
     "studio": "Demo Television", "released": "2022-01-15", "rated": "TV-14", "metascore": "N/A"},
]

SAMPLE_PEOPLE = {
    "Lio Sample": {"id": 770001, "birthday": "1980-03-14", "place_of_birth": "Port Example"},
    "Tessa Demo": {"id": 770002, "birthday": "1986-07-01", "place_of_birth": "Demo City"},
    "Ivo Placeholder": {"id": 770003, "birthday": "1975-11-23", "place_of_birth": "Sample Hills"},
    "Nina Example": {"id": 770004, "birthday": "1991-02-08", "place_of_birth": "Port Example"},
    "Ole Fixture": {"id": 770005, "birthday": "1969-05-30", "place_of_birth": "Fixture Bay",
                    "deathday": "2020-09-12"},
    "Ana Stub": {"id": 770006, "birthday": "1983-12-19", "place_of_birth": "Demo City"},
    "Mara Invent": {"id": 770007, "birthday": "1972-08-05", "place_of_birth": "Sample Hills"},
    "Petar Mock": {"id": 770008, "birthday": "1978-04-27", "place_of_birth": "Fixture Bay"},
    "Vera Draft": {"id": 770009, "birthday": "1984-06-16", "place_of_birth": "Demo City"},
}

NOT_FOUND = {"success": False, "status_code": 34, "status_message": "The resource you requested could not be found."}

# Three-letter code (what the subtitle-server client asks) -> the language's name, with the lines
# of a sample subtitle in it (the film's title is the second).
SUBTITLE_LANGUAGES = {
    "eng": ("English", ("Sample subtitle of the stand-in's demo.", "The end of the sample.")),
    "ger": ("German", ("Beispieluntertitel der Demo des Stand-ins.", "Ende des Beispiels.")),
    "fre": ("French", ("Sous-titre d'exemple de la démo.", "Fin de l'exemple.")),
    "hrv": ("Croatian", ("Primjer titla za demo.", "Kraj primjera.")),
}

# Sample translations: a phrase (lower case) -> {target language: translation}.
PHRASES = {
    "good morning": {"de": "Guten Morgen", "fr": "Bonjour", "hr": "Dobro jutro", "en": "Good morning"},
    "thank you": {"de": "Danke", "fr": "Merci", "hr": "Hvala", "en": "Thank you"},
    "today": {"de": "heute", "fr": "aujourd'hui", "hr": "danas", "en": "today"},
}

PICTURE_SIZES = {"poster": (300, 450), "backdrop": (1280, 720), "person": (185, 278)}


def _film(imdb_id):
    return next((f for f in SAMPLE_FILMS if f["imdb"] == imdb_id), None)


def _film_by_tmdb(tmdb_id):
    return next((f for f in SAMPLE_FILMS if str(f["tmdb"]) == tmdb_id), None)


def _person(person_id):
    return next(((n, p) for n, p in SAMPLE_PEOPLE.items() if str(p["id"]) == person_id), (None, None))


def _slug(name):
    return re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")


def film_record(film, base):
    """The film-record stand-in's record of a sample film (what the hand-off reads)."""
    return {"title": film["title"], "poster": base + "/pictures/poster-%s.jpg" % film["imdb"],
            "plot": film["plot"], "director": film["director"], "writer": film["writer"],
            "rating": film["rating"], "glasova": film["votes"], "genre": film["genre"],
            "country": film["country"], "runtime": film["runtime"], "year": str(film["year"]),
            "studio": film["studio"], "released": film["released"], "rated": film["rated"],
            "metascore": film["metascore"], "actors": ", ".join(film["actors"]), "type": film["type"],
            "TMDbID": str(film["tmdb"]) if film["type"] == "series" else ""}


# ---------------------------------------------------------------------------------------------
# Answers
# ---------------------------------------------------------------------------------------------


def title_search(term):
    """The title search's answer for a term: the matching sample films, else all of them."""
    term = (term or "").strip().lower()
    films = [f for f in SAMPLE_FILMS if term and term in f["title"].lower()] or SAMPLE_FILMS
    edges = [{"node": {"entity": {"__typename": "Title", "id": f["imdb"], "titleText": {"text": f["title"]},
                                  "releaseYear": {"year": f["year"]}}}} for f in films]
    return {"data": {"mainSearch": {"edges": edges}}}


def _person_answer(name):
    p = SAMPLE_PEOPLE[name]
    return {"id": p["id"], "name": name, "profile_path": "/person-%s.jpg" % _slug(name), "known_for_department": "Acting"}


def _credits(name):
    cast = [{"id": f["tmdb"], "title": f["title"], "character": "Sample role"} for f in SAMPLE_FILMS
            if name in f["actors"]]
    crew = [{"id": f["tmdb"], "title": f["title"], "job": "Director" if f["director"] == name else "Creator"}
            for f in SAMPLE_FILMS if name in (f["director"], f.get("creator"))]
    crew += [{"id": f["tmdb"], "title": f["title"], "job": "Writer"} for f in SAMPLE_FILMS if f["writer"] == name]
    return {"cast": cast, "crew": crew}


def film_database(path, query):
    """(status, data) of a film-database path below /3/."""
    m = re.fullmatch(r"movie/([^/]+)(/videos)?", path)
    if m and _film(m.group(1)) and _film(m.group(1))["type"] == "movie":
        film = _film(m.group(1))
        if m.group(2):
            return 200, {"id": film["tmdb"], "results": []}
        return 200, {"id": film["tmdb"], "imdb_id": film["imdb"], "title": film["title"],
                     "backdrop_path": "/backdrop-%s.jpg" % film["imdb"]}
    m = re.fullmatch(r"find/([^/]+)", path)
    if m and query.get("external_source") == "imdb_id":
        film = _film(m.group(1))
        tv = [{"id": film["tmdb"], "name": film["title"]}] if film and film["type"] == "series" else []
        return 200, {"movie_results": [], "person_results": [], "tv_results": tv}
    m = re.fullmatch(r"tv/([^/]+)(/images)?", path)
    if m and _film_by_tmdb(m.group(1)) and _film_by_tmdb(m.group(1))["type"] == "series":
        film = _film_by_tmdb(m.group(1))
        if m.group(2):
            return 200, {"id": film["tmdb"], "backdrops": [{"file_path": "/backdrop-%s.jpg" % film["imdb"]}]}
        creator = film["creator"]
        return 200, {"id": film["tmdb"], "name": film["title"], "videos": {"results": []},
                     "created_by": [{"id": SAMPLE_PEOPLE[creator]["id"], "name": creator}]}
    if path == "search/person":
        name = query.get("query", "").strip()
        results = [_person_answer(name)] if name in SAMPLE_PEOPLE else []
        return 200, {"page": 1, "results": results, "total_results": len(results)}
    m = re.fullmatch(r"person/([^/]+)(/movie_credits|/images)?", path)
    name, person = _person(m.group(1)) if m else (None, None)
    if person is not None:
        if m.group(2) == "/movie_credits":
            return 200, dict({"id": person["id"]}, **_credits(name))
        if m.group(2) == "/images":
            return 200, {"id": person["id"], "profiles": [
                {"file_path": "/person-%s%s.jpg" % (_slug(name), n)} for n in ("", "-2", "-3")]}
        return 200, {"id": person["id"], "name": name, "birthday": person["birthday"],
                     "deathday": person.get("deathday"), "place_of_birth": person["place_of_birth"],
                     "biography": "Sample data: %s is an invented person of the stand-in's demo." % name,
                     "imdb_id": "nm99%05d" % (person["id"] % 100000), "homepage": None,
                     "profile_path": "/person-%s.jpg" % _slug(name)}
    return 404, NOT_FOUND


def _subtitle_name(film, code):
    return "%s.%d.%s" % (re.sub(r"[^A-Za-z0-9]+", ".", film["title"]).strip("."), film["year"], code)


def subtitle_search(base, query):
    """The subtitle server's answer to a search: a list of subtitle entries."""
    term = (query.get("title") or query.get("tvshow") or "").strip().lower()
    year = (query.get("year") or "").strip()
    asked = [c for c in (query.get("languages") or "").split(",") if c] or list(SUBTITLE_LANGUAGES)
    found = []
    for film in SAMPLE_FILMS:
        if not term or term not in film["title"].lower() or (year and year != str(film["year"])):
            continue
        for code in asked:
            if code in SUBTITLE_LANGUAGES:
                name = _subtitle_name(film, code)
                found.append({"link": base + "/subtitles/%s.srt" % name, "language_name": SUBTITLE_LANGUAGES[code][0],
                              "filename": name, "title": film["title"], "year": str(film["year"])})
    return found


def subtitle_file(name):
    """The sample subtitle file of a name that subtitle_search gave, or None."""
    for film in SAMPLE_FILMS:
        for code, (_, lines) in SUBTITLE_LANGUAGES.items():
            if name == _subtitle_name(film, code):
                texts = (lines[0], film["title"], lines[1])
                return "".join("%d\n00:00:%02d,000 --> 00:00:%02d,500\n%s\n\n" % (n + 1, 2 * n + 1, 2 * n + 2, text)
                               for n, text in enumerate(texts)).encode("utf-8")
    return None


def translation(text, target):
    """The sample translation of a text into a target language."""
    target = "en" if target in ("", "auto") else target
    known = PHRASES.get(text.strip().lower(), {}).get(target)
    return known if known is not None else "[sample %s] %s" % (target, text)


def translation_page(query):
    """The translation page for a query of the mobile page (tl, sl, q), escaped as the service
    escapes its results."""
    result = html.escape(translation(query.get("q", ""), query.get("tl", "auto")))
    return ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>Sample translation</title></head><body>'
            '<div class="languages">%s &gt; %s</div><div class="result-container">%s</div></body></html>'
            % (html.escape(query.get("sl", "auto")), html.escape(query.get("tl", "auto")), result)).encode("utf-8")


def picture(name):
    """A JPEG for a picture path: its kind (poster, backdrop, person) sets the size, the name the
    shade; the caption says it is a sample picture. The shades are dark and near grey, so that
    the screens' own coloured texts drawn over a picture stay readable."""
    from PIL import Image, ImageDraw, ImageFont
    stem = name.rsplit("/", 1)[-1].rsplit(".", 1)[0]
    kind = stem.split("-", 1)[0]
    size = PICTURE_SIZES.get(kind, (300, 450))
    digest = hashlib.sha1(stem.encode()).digest()
    grey = 50 + digest[0] % 30
    top, bottom = tuple(grey + d % 12 for d in digest[1:4]), (14, 14, 14)
    im = Image.new("RGB", size)
    draw = ImageDraw.Draw(im)
    for y in range(size[1]):
        t = y / max(1, size[1] - 1)
        draw.line((0, y, size[0], y), fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    caption = ["SAMPLE", kind] + stem.split("-", 1)[1:]
    if kind == "backdrop":
        # One small line at the top, where the details screen leaves the backdrop uncovered.
        caption, font_size, at = [" ".join(caption)], size[1] // 24, (size[0] // 12, size[1] // 80)
    else:
        font_size, at = max(12, size[0] // 14), (size[0] // 12, size[1] // 3)
    try:
        fnt = ImageFont.truetype("DejaVuSans.ttf", font_size)
    except OSError:
        fnt = ImageFont.load_default()
    for i, line in enumerate(caption):
        draw.text((at[0], at[1] + i * font_size * 3 // 2), line, fill=(240, 240, 240), font=fnt)
    out = io.BytesIO()
    im.save(out, "JPEG", quality=85)
    return out.getvalue()


# ---------------------------------------------------------------------------------------------
# The server
# ---------------------------------------------------------------------------------------------


class _Server(ThreadingHTTPServer):
    daemon_threads = True


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    MAX_BODY = 64 * 1024   # a title search's request is a few hundred bytes

    def log_message(self, *args):
        pass

    def _send(self, status, ctype, body):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def _json(self, status, data):
        self._send(status, "application/json;charset=utf-8", json.dumps(data).encode())

    def do_GET(self):
        split = urllib.parse.urlsplit(self.path)
        query = {k: v[0] for k, v in urllib.parse.parse_qs(split.query, keep_blank_values=True).items()}
        self.server.seen.append(self.path)
        if split.path.startswith("/3/"):
            self._json(*film_database(split.path[3:], query))
        elif split.path.startswith("/pictures/") and split.path.endswith(".jpg"):
            self._send(200, "image/jpeg", self.server.picture(split.path))
        elif split.path == "/subtitles/search":
            self._json(200, subtitle_search(self.server.url, query))
        elif split.path == "/m":
            self._send(200, "text/html; charset=utf-8", translation_page(query))
        else:
            m = re.fullmatch(r"/subtitles/(.+)\.srt", split.path)
            subtitle = subtitle_file(m.group(1)) if m else None
            if subtitle is not None:
                self._send(200, "application/x-subrip", subtitle)
            else:
                self._json(404, NOT_FOUND)

    def do_POST(self):
        self.server.seen.append(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        if not 0 < length <= self.MAX_BODY or urllib.parse.urlsplit(self.path).path != "/graphql/":
            self._json(400 if length else 404, {"errors": [{"message": "no such request"}]})
            return
        try:
            term = json.loads(self.rfile.read(length))["variables"]["q"]
        except (ValueError, KeyError, TypeError):
            self._json(400, {"errors": [{"message": "malformed request"}]})
            return
        self._json(200, title_search(term if isinstance(term, str) else ""))


class DemoWeb:
    """The running sample server. `url` is its root ("http://127.0.0.1:<port>"), `seen` the
    paths asked, in order."""

    def __init__(self):
        self.server = _Server(("127.0.0.1", 0), _Handler)
        self.server.seen = []
        self.server.picture = self._picture
        self._pictures = {}
        self._lock = threading.Lock()
        self.url = self.server.url = "http://127.0.0.1:%d" % self.server.server_address[1]
        self._saved = []   # (object, attribute or key, old value or _MISSING), in change order
        self._thread = threading.Thread(target=self.server.serve_forever, name="demo web", daemon=True)
        self._thread.start()

    @property
    def seen(self):
        return list(self.server.seen)

    def _picture(self, path):
        with self._lock:
            if path not in self._pictures:
                self._pictures[path] = picture(path)
            return self._pictures[path]

    def _set(self, obj, name, value):
        self._saved.append((obj, name, getattr(obj, name, _MISSING)))
        setattr(obj, name, value)

    def point(self, plugin):
        """Points the movie module's web addresses and key at this server, gives the film-record
        stand-in the sample films and sets the search text when it is empty."""
        self._set(plugin, "IMDB_GRAPHQL_URL", self.url + "/graphql/")
        self._set(plugin, "reqTMDB", self.url + "/3/")
        self._set(plugin, "TMDB_PICTURES", self.url + "/pictures")
        self._set(plugin, "apiTMDB", "sample-key")
        movie = importlib.import_module("Plugins.Extensions.IMDbZEL.movie")
        for film in SAMPLE_FILMS:
            self._saved.append((movie.FILMS, film["imdb"], movie.FILMS.get(film["imdb"], _MISSING)))
            movie.FILMS[film["imdb"]] = film_record(film, self.url)
        search = plugin.tuplesubstrings
        if not search.value:
            self._set(search, "value", SEARCH_TEXT)

    def point_seeker(self, util):
        """Points the subtitle-server client of the seeker package (its module `util`) at this
        server."""
        self._set(util, "SEARCH_URL", self.url + "/subtitles/search")

    def point_translator(self, core):
        """Points the translator's address template at this server's translation page."""
        self._set(core, "base_link", self.url + "/m?tl={}&sl={}&q={}")

    def stop(self):
        """Puts back what the point methods changed and ends the server."""
        for obj, name, old in reversed(self._saved):
            if isinstance(obj, dict):
                obj.pop(name, None) if old is _MISSING else obj.__setitem__(name, old)
            elif old is _MISSING:
                delattr(obj, name)
            else:
                setattr(obj, name, old)
        self._saved = []
        self.server.shutdown()
        self.server.server_close()
        self._thread.join(5)


_MISSING = object()


def start():
    """Starts the sample server on a free loopback port; returns its DemoWeb."""
    return DemoWeb()


def start_for_movie_module():
    """The runner's --demo-web: starts the server and points the movie module at it."""
    web = start()
    web.point(importlib.import_module("Plugins.Extensions.IMDbZEL.plugin"))
    return web
