"""Import-time behaviour of main: each case in a fresh interpreter, console lines exact."""
import textwrap

import pytest

from support.set_up_imports import assert_import_stops_at

PKG = "Plugins.SystemPlugins.FileManagerZEL"

# Import main with the plug-in folder moved to a copy of the real one (minus some files).
IMPORT_WITH_FOLDER = textwrap.dedent("""
    import os, shutil, sys, tempfile
    import standin
    import Components.config
    import {pkg}.settings as settings
    folder = tempfile.mkdtemp()
    shutil.copytree(os.path.join(settings._PLUGIN_PATH, "skin"), os.path.join(folder, "skin"))
    for name in {missing!r}:
        os.remove(os.path.join(folder, "skin", name))
    settings._PLUGIN_PATH = folder + "/"
    print("--import--")
    sys.stdout.flush()
    import {pkg}.main as m
    print("--imported--")
""")


def output_lines(proc):
    return [l for l in proc.stdout.splitlines() if not l.startswith("[")]


@pytest.mark.parametrize("width, tail", [
    (1920, " - skin 1080p... ok"),
    (2560, " - skin 1080p... ok"),
    (1280, " - skin 720p... ne bum islo"),
    (1919, " - skin je ispod 720p... ne bum islo"),
    (1600, " - skin je ispod 720p... ne bum islo"),
    (1366, " - skin je ispod 720p... ne bum islo"),
    (1024, " - skin je ispod 720p... ne bum islo"),
])
def test_width_line_and_the_same_layout_at_every_width(run_fresh, width, tail):
    code = textwrap.dedent("""
        import sys
        import standin
        import Components.config   # the host has read its settings before any plug-in loads
        print("--import--"); sys.stdout.flush()
        import {pkg}.main as m
        print("--imported--")
        from {pkg}.settings import _PLUGIN_NAME, _PLUGIN_PATH
        print("NAME=" + _PLUGIN_NAME)
        print("SKINFILE=" + m.ZELmain.skinfile)
        print("SAME=%s" % (m.ZELmain.skinfile == _PLUGIN_PATH + "/skin/zelmain_1080.xml"))
        print("WIDTH=%r" % (m.size_width,))
    """).format(pkg=PKG)
    proc = run_fresh(code, env={"STANDIN_DESKTOP_WIDTH": width})
    assert proc.returncode == 0, proc.stderr
    lines = proc.stdout.splitlines()
    name = [l for l in lines if l.startswith("NAME=")][0][5:]
    # The set-up's only output is the width line.
    assert lines[lines.index("--import--") + 1:lines.index("--imported--")] == [name + tail]
    assert "SAME=True" in lines
    assert "WIDTH=%d" % width in lines


def test_module_values_and_classes(run_fresh):
    code = textwrap.dedent("""
        import configparser, inspect
        import standin
        import {pkg}.main as m
        from {pkg}.settings import _PLUGIN_PATH
        from Screens.Screen import Screen
        from Screens.InfoBar import MoviePlayer
        assert isinstance(m.config_INI, configparser.ConfigParser)
        assert m.config_INI.sections() == []
        for cls, name in ((m.ZELmain, "/skin/zelmain_1080.xml"),
                          (m.ZELPreviewTextFile, "/skin/zelpreviewtext_1080.xml"),
                          (m.ZELPreviewImageFile, "/skin/zelpreviewimage_1080.xml"),
                          (m.ZELMediaInfo, "skin/zelmediainfo_1080.xml")):
            assert issubclass(cls, Screen), cls
            assert cls.skinfile == _PLUGIN_PATH + name, cls.skinfile
            with open(cls.skinfile) as f:
                assert cls.skin == f.read()
        assert issubclass(m.TubePlayer, MoviePlayer)
        assert "skinfile" not in vars(m.TubePlayer) and "skin" not in vars(m.TubePlayer)
        # The method table, in the order the class defines it.
        own = [k for k, v in vars(m.ZELmain).items() if callable(v)]
        print("METHODS=" + ",".join(own))
        print("HUMAN=" + str(inspect.signature(m.ZELmain.human_size)))
        print("POPUP=" + str(inspect.signature(m.ZELmain.ZELdialogPopUpMenuStart)))
        print("DIALOG=" + str(inspect.signature(m.ZELmain.ZELdialogStart)))
        print("TRUNC=" + str(inspect.signature(m.truncatePath)))
        print("MODULE=" + m.ZELmain.__module__)
        # Names of the import table the other parts find at module level.
        for n in ("sys", "_", "Screen", "MenuList", "List", "ActionMap", "MessageBox", "ScrollLabel", "Pixmap",
                  "LoadPixmap", "Label", "InfoBar", "MoviePlayer", "Image", "os", "re", "threading", "requests",
                  "time", "subprocess", "shutil", "eTimer", "getDesktop", "ePoint", "ePicLoad", "loadPNG", "eSize",
                  "iPlayableService", "eServiceReference", "quitMainloop", "Thread", "log", "AutoMountEdit",
                  "Console", "fileExists", "pathExists", "VirtualKeyBoard", "config", "ConfigSubsection",
                  "os_popen", "openFile", "guess_type", "boxbranding", "cchardet", "FileList",
                  "EXTENSIONS_MOVIE", "EXTENSIONS_ARCHIVE", "ZELconfig", "_PLUGIN_NAME", "_RCLONE_CONFIG",
                  "rCloud", "AddEditServices", "InstallSomething", "ZELMessage", "ZELpopUpMenu", "FileInfo",
                  "ArchiveViewer", "ticker", "stat", "hashlib", "time_strftime", "time_localtime", "getpwuid",
                  "datetime", "AVSwitch", "ConfigParser", "getScale", "truncatePath"):
            assert hasattr(m, n), n
        import os, time, {pkg}.mount, {pkg}.ticker
        assert m.rCloud is {pkg}.mount and m.ticker is {pkg}.ticker
        assert m.os_popen is os.popen and m.time_strftime is time.strftime
        assert not hasattr(m, "SUBTILE_FOR_PLAYER")
    """).format(pkg=PKG)
    proc = run_fresh(code)
    assert proc.returncode == 0, proc.stderr
    out = dict(l.split("=", 1) for l in proc.stdout.splitlines() if "=" in l and l.split("=")[0].isupper())
    assert out["METHODS"].split(",") == [
        "__init__", "ZELdialogStart", "ZELdialogStop", "ZELdialogResponse", "ZELdialogPopUpMenuStart",
        "ZELdialogPopUpMenuStop", "ZELdialogPopUpMenuResponse", "human_size", "Menu", "layoutFinished",
        "_ZELmain__onClose", "Extra", "keyRight", "keyLeft", "pageUp", "pageDown", "keyUp", "keyDown",
        "start_animate", "sleep_animate", "animate_text", "renameItem", "renameReturn", "mk_dir", "makedirReturn",
        "mk_file", "makeFileReturn", "calculateSize", "doRefresh", "newRefresh", "ok", "onFileAction", "tryOpenMP",
        "addFile", "_which_player", "cancel", "About", "getPluginVersion", "Info", "is_mounted_safe", "dajConfig",
        "writeNivrarCloud", "restartMe", "config", "doCheckUpdate", "askToUpdate", "doUpdate", "extract",
        "run_after", "execute", "ZELdialogFileInfoStart", "ZELdialogFileInfoStop", "ZELdialogArchiverViewerStart",
        "ZELdialogArchiverViewerStop", "_ensure_rclone_fuse"]
    assert out["HUMAN"] == "(self, n, pow=0, b=1024, u='B', pre=['', 'Ki', 'Mi', 'Gi', 'Ti', 'Pi', 'Ei', 'Zi', 'Yi'])"
    assert out["POPUP"] == ("(self, rows=1, text_in_rows=[], height=60, width=0, pos_left=0, pos_top=0, "
                            "width_offset=0)")
    assert out["DIALOG"] == "(self, duration, title, message, ikona='question', red=False, YesNo=False)"
    assert out["TRUNC"] == "(path, label)"
    assert out["MODULE"] == PKG + ".main"


def test_get_scale_returns_the_frame_buffer_scale_unchanged(run_fresh):
    code = textwrap.dedent("""
        import standin
        import {pkg}.main as m
        from Components.AVSwitch import AVSwitch
        a = m.getScale()
        b = AVSwitch().getFramebufferScale()
        assert a == b and type(a) is type(b), (a, b)
        print("OK")
    """).format(pkg=PKG)
    proc = run_fresh(code)
    assert proc.returncode == 0 and "OK" in proc.stdout, proc.stderr


def test_missing_main_layout_fails_after_the_width_line(run_fresh):
    proc = run_fresh(IMPORT_WITH_FOLDER.format(pkg=PKG, missing=["zelmain_1080.xml"]))
    assert proc.returncode != 0
    assert "FileNotFoundError" in proc.stderr and "zelmain_1080.xml" in proc.stderr
    lines = proc.stdout.splitlines()
    after = lines[lines.index("--import--") + 1:]
    assert len(after) == 1 and after[0].endswith(" - skin 1080p... ok")


@pytest.mark.parametrize("missing", ["zelmediainfo_1080.xml", "zelpreviewtext_1080.xml",
                                     "zelpreviewimage_1080.xml"])
def test_missing_viewer_layout_fails_the_import(run_fresh, missing):
    proc = run_fresh(IMPORT_WITH_FOLDER.format(pkg=PKG, missing=[missing]))
    assert proc.returncode != 0
    assert "FileNotFoundError" in proc.stderr and missing in proc.stderr
    assert "--imported--" not in proc.stdout


# Some of the set-up's imports, in their order: host screens, a library, the package's own
# modules (a relative "from .FileList import" and a "from . import ticker").
SET_UP_IMPORTS = ["PIL", "Plugins.SystemPlugins.NetworkBrowser.MountEdit", "cchardet", PKG + ".FileList",
                  PKG + ".ticker"]


@pytest.mark.parametrize("first_missing", range(len(SET_UP_IMPORTS)))
def test_set_up_imports_in_order_and_stops_at_the_first_missing(run_fresh, first_missing):
    assert_import_stops_at(run_fresh, PKG + ".main", SET_UP_IMPORTS, first_missing, preload=["standin"])


def test_missing_player_package_does_not_stop_the_import(run_fresh):
    code = textwrap.dedent("""
        import sys
        import standin
        sys.modules["Tools.ZELplayer"] = None
        sys.modules["Tools.ZELplayer.zelplayer"] = None
        sys.modules[{restart!r}] = None
        import {pkg}.main
        print("IMPORTED")
    """).format(pkg=PKG, restart=PKG + ".restart")
    proc = run_fresh(code)
    assert "IMPORTED" in proc.stdout, proc.stderr
