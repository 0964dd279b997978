"""The details screen's tests run in a child interpreter in a private mount namespace: its
loading empties and re-creates the fixed folder /tmp/zelimdb, its fallback pictures lie in
the plug-in's fixed folder, and "Add to Fav" writes the favourites file in the fixed folder
/etc/enigma2 (an empty folder of the run's own there; scenarios may mount over it, as root of
the namespace). One child runs every scenario of a test file.

In the test file, each `scenario_<name>(s)` function runs in the child, with a fresh host, and
returns what it saw as JSON data (`printed` is added: the plug-in's console lines); `scenarios(__file__, tmp_path_factory)` (from a module-scoped
fixture) runs them all and gives {name: result}. A scenario that raised gives {"error": its
traceback}; `errors` holds what callbacks on the interface loop raised.

The scenario's `s` (a Scene):
  s.host, s.plugin (the module), s.db (FilmDatabase), s.pics (PictureServer), s.films (`movie`),
  s.trailers (`trailer`), s.open(**film values) opens the details screen as the title search's
  hand-off does, s.observe(screen) the screen's texts, pictures, person ids and the folder."""
import contextlib
import importlib.util
import io
import json
import os
import pathlib
import sys
import textwrap
import traceback

from support import children
from support.modules import STANDIN_PATH

PLUGIN_FOLDER = "/usr/lib/enigma2/python/Plugins/Extensions/IMDbZEL"
TEMP = "/tmp/zelimdb"
SETTINGS_FOLDER = "/etc/enigma2"
MARK = "SCENARIOS:"

# A film as the title search's hand-off writes it.
FILM = {"mTitle": "Night Train", "mCover": "N/A", "mPlot": "A train.", "mDirector": "Dora Rector",
        "mWriter": "W. Riter", "mRating": "7.5", "mVotes": "1,234", "mGenre": "Drama", "mCountry": "HR",
        "mRuntime": "99 min", "mYear": "1998", "mStudio": "Studio", "mReleased": "1998-05-01", "mRated": "PG",
        "mMetascore": "70", "mActors": "Ann One, Bob Two, Cy Three, Di Four", "imdbID": "tt0000001",
        "mType": "movie"}
ORDER = ("mTitle", "mCover", "mPlot", "mDirector", "mWriter", "mRating", "mVotes", "mGenre", "mCountry",
         "mRuntime", "mYear", "mStudio", "mReleased", "mRated", "mMetascore", "mActors", "imdbID", "mType")


def scenarios(test_file, tmp_path_factory, timeout=240):
    """Runs every scenario of the test file in one isolated child; {name: result}."""
    work = tmp_path_factory.mktemp("details")
    anchor = work / "anchor"
    anchor.write_text("")
    # The plug-in's and the settings folder first: the overlay laid over /tmp (any bind below it
    # makes one) is no place for the upper folders of later overlays.
    (work / "plugin").mkdir()
    (work / "temp").mkdir()
    (work / "etc").mkdir()
    (work / "enigma2").mkdir()
    setup = children.isolation_script({PLUGIN_FOLDER: str(STANDIN_PATH / "Plugins" / "Extensions" / "IMDbZEL")},
                                      work / "plugin")
    # The favourites file lies in the host's fixed settings folder: an empty one of the run's own.
    setup += children.isolation_script({SETTINGS_FOLDER: str(work / "enigma2")}, work / "etc")
    setup += children.isolation_script({"/tmp/.zelimdb-test-anchor": str(anchor), TEMP: None}, work / "temp")
    code = "from support.details_screen import child_main\nchild_main(%r)\n" % str(test_file)
    proc = children.run_in_namespace(work, setup, code, timeout=timeout)
    lines = [l for l in proc.stdout.splitlines() if l.startswith(MARK)]
    assert proc.returncode == 0 and lines, "child failed:\n%s\n%s" % (proc.stdout[-3000:], proc.stderr[-5000:])
    return json.loads(lines[-1][len(MARK):])


def picture(p):
    if p is None:
        return None
    size = p.size()
    return {"path": p.path, "cached": getattr(p, "cached", None), "size": [size.width(), size.height()]}


def folder():
    """{file name: [format, width, height]} of /tmp/zelimdb (None when it is missing)."""
    from PIL import Image
    if not os.path.isdir(TEMP):
        return None
    out = {}
    for name in sorted(os.listdir(TEMP)):
        try:
            with Image.open(os.path.join(TEMP, name)) as im:
                out[name] = [im.format, im.size[0], im.size[1]]
        except Exception:
            out[name] = ["not a picture"]
    return out


class Scene:
    def __init__(self, db, pics):
        import standin
        from support.host import Host
        import Plugins.Extensions.IMDbZEL.plugin as plugin
        from Plugins.Extensions.IMDbZEL import movie, trailer, extra, jos
        self.standin = standin
        self.host = Host(standin.reset())
        self.plugin, self.db, self.pics = plugin, db, pics
        self.films, self.trailers = movie, trailer
        self.extra, self.jos = extra.ZELimdbExtraInfo, jos.ZELimdbJos
        db.reset()
        pics.server.routes.clear()
        pics.server.seen.clear()
        movie.reset()
        trailer.reset()
        self.extra.opened, self.jos.opened = [], []
        plugin.reqTMDB = db.url
        plugin.TMDB_PICTURES = pics.url.rstrip("/")
        plugin.apiTMDB = "KEY"
        plugin.TMDB_TIMEOUT, plugin.TMDB_DEADLINE = 2, 4
        plugin.DOWNLOAD_TIMEOUT, plugin.DOWNLOAD_DEADLINE = 2, 4

    def open(self, **values):
        film = dict(FILM, **values)
        for name, value in film.items():
            setattr(self.plugin, name, value)
        self.host.session.open(self.plugin.ZELimdbMoiveInfo, *[film[n] for n in ORDER])
        self.host.run_pending()
        return self.host.current

    def settle(self, screen):
        """Waits until the trailer search has stopped the wait pop-up."""
        self.host.run_until(lambda: not screen.cacheDialog.Shown, timeout=10)

    def observe(self, screen):
        texts = self.host.texts(screen)
        pictures = {}
        for name in ["mCover", "mBackdrop"] + ["mActorsPic%d" % k for k in range(1, 6)]:
            pictures[name] = [picture(p) for p in screen[name].instance.pixmaps_set]
        ids = {k: getattr(screen, "mActorID%d" % k) for k in range(1, 6) if hasattr(screen, "mActorID%d" % k)}
        return {"texts": texts, "pictures": pictures, "ids": ids, "folder": folder(),
                "tmbdID": self.plugin.tmbdID, "mDirector": self.plugin.mDirector, "requests": self.db.seen,
                "picture_requests": self.pics.seen}


def child_main(test_file):
    from support.film_database import FilmDatabase, PictureServer
    found = importlib.util.spec_from_file_location("details_scenarios", test_file)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    db, pics = FilmDatabase(), PictureServer()
    results = {}
    for name in sorted(n for n in dir(module) if n.startswith("scenario_")):
        s = Scene(db, pics)
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            try:
                result = getattr(module, name)(s)
            except Exception:
                result = {"error": traceback.format_exc()}
            s.standin.run_pending()
        result = dict(result or {}, errors=["%s: %s" % (type(e).__name__, e) for e in s.standin.errors()],
                      printed=[l for l in printed.getvalue().splitlines() if l.startswith("IMDbZEL")])
        results[name[len("scenario_"):]] = result
        s.standin.loop.reset()
    sys.stdout.flush()
    print(MARK + json.dumps(results, default=repr))


def checked_result(seen, name, nothing_printed=False):
    """One scenario's result from the child, after the checks every scenario shares: it ran to
    its end, no callback raised and (where asked) nothing was printed on the console."""
    result = seen[name]
    assert "error" not in result, result["error"]
    assert result["errors"] == []
    if nothing_printed:
        assert result["printed"] == []
    return result
