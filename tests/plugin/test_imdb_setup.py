"""Importing `plugin`: bindings, module values, the key and version files at their fixed paths
(faked in a private mount namespace), colour prefixes, the screen classes and their layouts."""
import json
import os
import shutil
import textwrap

import pytest

from support.modules import STANDIN_PATH

PLUGIN_DIR = "/usr/lib/enigma2/python/Plugins/Extensions/IMDbZEL"
STANDIN_PLUGINS = STANDIN_PATH / "Plugins"

REPORT = textwrap.dedent("""
    import json
    import standin
    import Plugins.Extensions.IMDbZEL.plugin as p
    print("RESULT " + json.dumps({"key": p.apiTMDB, "version": p.version}))
""")


def result(proc):
    assert proc.returncode == 0, proc.stderr
    [line] = [l for l in proc.stdout.splitlines() if l.startswith("RESULT ")]
    return json.loads(line[len("RESULT "):])


def import_with(run_isolated, tmp_path, files):
    """Imports the module with the plug-in folder holding `files` ({name: bytes, or None for a
    folder of that name})."""
    folder = tmp_path / "plugin-folder"
    folder.mkdir(exist_ok=True)
    for name, content in files.items():
        if content is None:
            (folder / name).mkdir()
        else:
            (folder / name).write_bytes(content)
    return run_isolated(REPORT, binds={PLUGIN_DIR: str(folder)})


@pytest.mark.parametrize("text, key", [
    (b"tmdb=abc123\n", "abc123"),
    (b"tmdb = first=second=third\n", "first"),
    (b"tmdb=old\ntmdbkey=newer\nother=x\n", "newer"),
    (b"TMDB=upper\n tmdb=blank\nTmdb=mixed\n", ""),
    (b"tmdb=kept\ntmdb\n", "kept"),
    (b"tmdb=  inner space key \t\r\n", "inner space key"),
    (b"no key here\n", ""),
])
def test_key_from_the_key_file(run_isolated, tmp_path, text, key):
    assert result(import_with(run_isolated, tmp_path, {"cfg.cfg": text}))["key"] == key


def test_no_key_file_and_no_version_file(run_isolated, tmp_path):
    assert result(import_with(run_isolated, tmp_path, {})) == {"key": "", "version": ""}


@pytest.mark.parametrize("files", [{"cfg.cfg": b"tmdb=\xff\xfe\xfa\n"}, {"cfg.cfg": None}], ids=["undecodable", "folder"])
def test_unreadable_key_file_gives_no_key_and_a_console_line(run_isolated, tmp_path, files):
    proc = import_with(run_isolated, tmp_path, files)
    assert result(proc)["key"] == ""
    assert "IMDbZEL - cannot read the key file %s/cfg.cfg" % PLUGIN_DIR in proc.stdout


@pytest.mark.parametrize("text, version", [
    (b"2.7", "2.7"),
    (b"2.7\nsecond line\n", "2.7"),
    (b"3.0-r1\r\nx\r\n", "3.0-r1"),
    (b"", ""),
    (b"\xff\xfe bad", ""),
])
def test_version_is_the_first_line_without_its_line_end(run_isolated, tmp_path, text, version):
    assert result(import_with(run_isolated, tmp_path, {"version": text}))["version"] == version


@pytest.mark.parametrize("width, line", [
    (1920, "IMDbZEL - skin 1080p... ok"),
    (3840, "IMDbZEL - skin 1080p... ok"),
    (1280, "IMDbZEL - skin 720p... ne bum islo"),
    (1281, "IMDbZEL - skin je ispod 720p... ne bum islo"),
    (1919, "IMDbZEL - skin je ispod 720p... ne bum islo"),
    (1024, "IMDbZEL - skin je ispod 720p... ne bum islo"),
])
def test_one_console_line_for_the_desktop_width(run_fresh, width, line):
    code = REPORT + textwrap.dedent("""
        print("SKIN", p.size_width, p.ZELimdbMain.skinfile, len(p.ZELimdbMain.skin))
    """)
    proc = run_fresh(code, env={"STANDIN_DESKTOP_WIDTH": width})
    result(proc)
    lines = [l for l in proc.stdout.splitlines() if l.startswith("IMDbZEL - skin")]
    assert lines == [line]
    skin_file = STANDIN_PLUGINS / "Extensions/IMDbZEL/skin/ZELimdbMain.xml"
    [skin] = [l for l in proc.stdout.splitlines() if l.startswith("SKIN ")]
    assert skin == "SKIN %d %s %d" % (width, skin_file, len(skin_file.read_text()))


# The layouts are read at the import, in the classes' order: the first missing or unreadable
# one stops it, with open()'s error.
@pytest.mark.parametrize("missing, folder, error", [
    (["ZELimdbFavorites.xml"], None, "FileNotFoundError: [Errno 2] No such file or directory: '%s/ZELimdbFavorites.xml'"),
    (["ZELimdbPerson.xml", "ZELimdbMainBackdrop.xml"], None,
     "FileNotFoundError: [Errno 2] No such file or directory: '%s/ZELimdbMainBackdrop.xml'"),
    (["ZELimdbMoiveInfo.xml"], "ZELimdbMoiveInfo.xml", "IsADirectoryError: [Errno 21] Is a directory: '%s/ZELimdbMoiveInfo.xml'"),
])
def test_a_missing_layout_file_stops_the_import(run_fresh, tmp_path, missing, folder, error):
    plugins = tmp_path / "Plugins"
    skin = plugins / "Extensions/IMDbZEL/skin"
    shutil.copytree(STANDIN_PLUGINS / "Extensions/IMDbZEL/skin", skin)
    for name in missing:
        (skin / name).unlink()
    if folder:
        (skin / folder).mkdir()
    proc = run_fresh(REPORT, env={"STANDIN_PLUGINS": plugins})
    assert proc.returncode != 0 and "RESULT" not in proc.stdout
    assert proc.stderr.rstrip().splitlines()[-1] == error % skin


def test_picture_library_falls_back_to_a_top_level_image_module(run_fresh, tmp_path):
    (tmp_path / "PIL").mkdir()
    (tmp_path / "PIL" / "__init__.py").write_text("raise ImportError('no PIL here')\n")
    (tmp_path / "Image.py").write_text("FALLBACK = True\n")
    code = "import sys; sys.path.insert(0, %r)\n" % str(tmp_path) + REPORT + "print('IMAGE', p.Image.__name__)\n"
    proc = run_fresh(code)
    result(proc)
    assert "IMAGE Image" in proc.stdout


def test_bindings_values_and_colour_prefixes(imdb):
    from Plugins.Extensions.IMDbZEL import ZELMessage, movie, trailer, extra
    from Components.config import ConfigText
    from future import standard_library
    assert imdb.ZELMessage is ZELMessage.ZELMessage and imdb.Movie is movie.Movie
    assert imdb.TRAILER is trailer and imdb.ZELimdbExtraInfo is extra.ZELimdbExtraInfo
    assert standard_library.installed >= 1 and imdb.old_div(7, 2) == 3 and imdb.old_div(7.0, 2) == 3.5
    assert isinstance(imdb.tuplesubstrings, ConfigText) and imdb.tuplesubstrings.default == ""
    assert (imdb.tuplesubstrings.fixed_size, imdb.tuplesubstrings.visible_width) == (False, 35)
    assert imdb.FAVORITESfile == "/etc/enigma2/zelimbdfav.cfg"
    assert imdb.apifile == PLUGIN_DIR + "/cfg.cfg" and imdb.filename == PLUGIN_DIR + "/version"
    assert imdb.reqTMDB.startswith("https://") and imdb.reqTMDB.endswith("/3/")
    c = imdb.bcolors
    assert (c.YELLOW, c.BLUE, c.BLUE2, c.WHITE, c.GREEN) == (
        "\\c00??;?00", "\\c000F5FA5", "\\c0000????", "\\c00??????", "\\c000F5FA5")
    assert all(len(x) == 10 for x in (c.YELLOW, c.BLUE, c.BLUE2, c.WHITE, c.GREEN))


def test_screen_classes_in_order_with_their_layouts(imdb):
    from Screens.Screen import Screen
    from Screens.InfoBar import MoviePlayer
    names = ["ZELimdbMainBackdrop", "ZELimdbMain", "ZELimdbAutoStart", "ZELimdbConfirmMovie",
             "ZELimdbMoiveInfo", "ZELimdbPerson", "ZELimdbFavorites", "YouTubePlayer"]
    # Made by the import, in this order, after bcolors.
    keys = list(vars(imdb))
    assert [k for k in keys if k in names + ["bcolors"]] == ["bcolors"] + names
    for name in names:
        cls = vars(imdb)[name]
        assert (cls.__module__, cls.__qualname__) == (imdb.__name__, name)
        if name in ("ZELimdbAutoStart", "YouTubePlayer"):
            assert "skin" not in vars(cls) and "skinfile" not in vars(cls)
            continue
        assert cls.__bases__ == (Screen,)
        path = STANDIN_PLUGINS / "Extensions/IMDbZEL/skin" / (name + ".xml")
        assert (cls.skinfile, cls.skin) == (str(path), path.read_text())
    assert imdb.YouTubePlayer.__bases__ == (MoviePlayer,)


def test_module_functions_in_their_order(imdb):
    order = ["obrisiTMP", "createTempdir", "findres", "listfor", "visak",
             "menuPanel", "Plugins", "main", "eventInfoMenu", "movieInfoMenu",
             "autostart", "searchReturn", "EventViewBase__init__", "EPGSelection__init__",
             "EPGSelectionVTi__init__", "EPGSelectionATV__init__", "EPGSelectionPLI__init__",
             "skini_slike", "fetch_url", "buildListWithImage", "find_between"]
    keys = list(vars(imdb))
    present = [n for n in keys if n in order]
    assert present == [n for n in order if n in keys]


def test_confirm_movie_defaults(imdb):
    import inspect
    sig = inspect.signature(imdb.ZELimdbConfirmMovie.__init__)
    assert sig.parameters["imdbTT"].default == ""
    assert sig.parameters["naslov"].default == "Confirm IMDb title"
    assert inspect.signature(imdb.ZELimdbAutoStart.__init__).parameters["naslov"].default == ""
