"""The two-pane screen: construction, layout hook, pane keys, path labels and the close hook."""
import textwrap

import pytest

from support.file_manager import PKG, main_module, move_to, open_screen, removed_setting, settings
from support.recorders import Spy

OVERLAY_MAPS = ("dialogactions", "dialog_popup_menu", "dialog_file_info", "dialog_archive_viewer")


@pytest.fixture
def folders(tmp_path, tree):
    tree(tmp_path, {"left/alpha/": None, "left/beta/": None, "left/a.txt": "a", "left/b.txt": "b",
                    "right/gamma/": None, "right/c.txt": "c"})
    return str(tmp_path / "left") + "/", str(tmp_path / "right") + "/"


def test_construction_and_layout(host, folders):
    left, right = folders
    scr = open_screen(host, left, right)
    m = main_module()
    assert scr.skinName == "FileManagerZEL"
    assert scr.session is host.session
    # Only the browser's map is on; the four overlay maps are built off, with OK/cancel only.
    assert scr["actions"].enabled and scr["actions"].prio == -1
    assert scr["actions"].contexts == ["OkCancelActions", "EPGSelectActions", "WizardActions", "ColorActions",
                                       "NumberActions", "MenuActions", "MoviePlayerActions",
                                       "KeyboardInputActions", "SetupActions"]
    for key in OVERLAY_MAPS:
        assert not scr[key].enabled and scr[key].contexts == ["OkCancelActions"] and scr[key].prio == 0
    handlers = {k: v.__func__.__name__ for k, v in scr["actions"].actions.items()}
    assert handlers == {"ok": "ok", "cancel": "cancel", "blue": "About", "menu": "Menu", "right": "keyRight",
                        "left": "keyLeft", "up": "keyUp", "down": "keyDown", "nextBouquet": "pageDown",
                        "prevBouquet": "pageUp", "upUp": "pageUp", "downUp": "pageDown", "pageUp": "pageUp",
                        "pageDown": "pageDown", "info": "Info", "yellow": "restartMe"}
    assert {k: v.__func__.__name__ for k, v in scr["dialogactions"].actions.items()} == {
        "ok": "ZELdialogResponse", "cancel": "ZELdialogStop"}
    assert {k: v.__func__.__name__ for k, v in scr["dialog_popup_menu"].actions.items()} == {
        "ok": "ZELdialogPopUpMenuResponse", "cancel": "ZELdialogPopUpMenuStop"}
    for key, stop in (("dialog_file_info", "ZELdialogFileInfoStop"),
                      ("dialog_archive_viewer", "ZELdialogArchiverViewerStop")):
        assert {k: v.__func__.__name__ for k, v in scr[key].actions.items()} == {"ok": stop, "cancel": stop}
    # The overlays, each made once through the session, hidden.
    assert type(scr.cacheDialog) is m.ZELMessage and type(scr.cacheDialogPopUP) is m.ZELpopUpMenu
    assert type(scr.cacheDialogFileInfo) is m.FileInfo and type(scr.cacheDialogArchiverViewer) is m.ArchiveViewer
    assert type(scr.cacheDialogDownload) is m.ticker.ZELWorkingTicker
    assert host.overlays() == []
    # After the layout: left pane active with its bar, both labels, the arrow, the title.
    assert scr.ACTIVE_LIST is scr["list_left"] and scr.SOURCELIST is scr["list_left"]
    assert scr.TARGETLIST is scr["list_right"] and scr.AKTIVNALISTA == "left"
    assert scr["list_left"].instance.selection_enabled == 1
    assert scr["list_right"].instance.selection_enabled == 0
    assert scr.png1 == "copy.png"
    texts = host.texts(scr)
    assert texts["leftPath"] == left and texts["rightPath"] == right
    assert texts["info"] == "" and texts["Title"] == m._PLUGIN_NAME
    assert scr["arrow"].instance.pixmap.path.endswith("/skin/images/left-right.png")
    assert not scr["anim"].instance.isVisible()
    # The settings read at start.
    assert scr._LEFT_PATH == left and scr._RIGHT_PATH == right and scr._TRUNCATE_PATH is False


def test_a_pane_without_folder_shows_the_device_list(host, folders):
    scr = open_screen(host, folders[0], None)
    assert scr["list_right"].getCurrentDirectory() is None
    assert host.texts(scr)["rightPath"] == ""
    host.press("right")
    assert scr["list_right"].getFilename() == "dodaj_novi_izvor" or scr["list_right"].getFilename().startswith("/")


def test_cursor_keys_move_the_active_pane_only(host, folders):
    left, right = folders
    scr = open_screen(host, left, right)
    assert host.press("down")
    assert scr["list_left"].getFilename() == left + "alpha/"
    host.keys("down", "down")
    assert scr["list_left"].getFilename() == "a.txt"
    host.press("up")
    assert scr["list_left"].getFilename() == left + "beta/"
    assert scr["list_right"].getSelectionIndex() == 0
    # Page keys (and upUp/downUp, bound to the page methods) page the active pane.
    host.press("pageDown")
    page_down_index = scr["list_left"].getSelectionIndex()
    host.press("pageUp")
    assert scr["list_left"].getSelectionIndex() == 0
    scr["actions"].actions["downUp"]()
    assert scr["list_left"].getSelectionIndex() == page_down_index
    scr["actions"].actions["upUp"]()
    assert scr["list_left"].getSelectionIndex() == 0
    assert scr.ACTIVE_LIST is scr["list_left"]


def test_pane_switch_moves_roles_bars_and_labels(host, folders):
    left, right = folders
    scr = open_screen(host, left, right)
    host.press("right")
    assert scr.ACTIVE_LIST is scr["list_right"] is scr.SOURCELIST and scr.TARGETLIST is scr["list_left"]
    assert scr.AKTIVNALISTA == "right"
    assert scr["list_right"].instance.selection_enabled == 1
    assert scr["list_left"].instance.selection_enabled == 0
    host.press("down")
    assert scr["list_right"].getFilename() == right + "gamma/"
    assert scr["list_left"].getSelectionIndex() == 0
    host.press("left")
    assert scr.ACTIVE_LIST is scr["list_left"] and scr.AKTIVNALISTA == "left"
    assert host.texts(scr)["leftPath"] == left and host.texts(scr)["rightPath"] == right


def test_pane_switch_order_of_labels_and_marquee(host, folders):
    scr = open_screen(host, *folders)
    spy = Spy().watch(scr["leftPath"], "leftPath", "setText").watch(scr["rightPath"], "rightPath", "setText")
    spy.watch(scr, "screen", "start_animate")
    host.press("right")
    host.press("right")   # the active pane's key repeats everything
    host.press("left")
    names = [c[0] for c in spy.calls]
    assert names == ["screen", "rightPath", "leftPath"] * 2 + ["screen", "leftPath", "rightPath"]


def test_fitted_labels_when_the_setting_asks(host, tmp_path, tree):
    deep = "x" * 30 + "/" + "y" * 30 + "/" + "z" * 10
    tree(tmp_path, {deep + "/": None})
    folder = str(tmp_path / deep) + "/"
    host.standin.set_text_measure(lambda text, size: 10 * len(text))
    scr = open_screen(host, folder, str(tmp_path) + "/", truncate=True)
    label_width = scr["leftPath"].instance.size().width()
    text = host.texts(scr)["leftPath"]
    assert text.startswith("/.../") and text.endswith("/" + "z" * 10)
    assert scr["leftPath"].instance.calculateSize().width() <= label_width
    assert host.texts(scr)["rightPath"] == str(tmp_path)   # fits: only the trailing "/" goes


def test_close_saves_the_pane_folders_of_each_pane(host, folders):
    left, right = folders
    scr = open_screen(host, left, right)
    move_to(scr["list_right"], right + "gamma/")
    host.press("right")
    host.press("ok")
    assert scr["list_right"].getCurrentDirectory() == right + "gamma/"
    settings().LeftPath.value = "/elsewhere/"
    m = main_module()
    dialogs = [getattr(scr, a) for a in ("cacheDialog", "cacheDialogPopUP", "cacheDialogFileInfo",
                                         "cacheDialogArchiverViewer", "cacheDialogDownload")]
    spy = Spy().watch(scr["list_left"], "left", "selectionEnabled")
    scr.close()
    host.run_pending()
    # The left pane was made active first, then both folders saved from their own panes.
    assert spy.calls[0] == ("left", "selectionEnabled", 1)
    assert settings().LeftPath.value == left and settings().RightPath.value == right + "gamma/"
    saved = host.standin.saved_settings()
    assert "config.plugins.filemanagerzel.RightPath=" + right + "gamma/" in saved
    # The five overlays went with the screen, through the session.
    assert all(not d.__dict__ for d in dialogs)
    assert m.ZELmain is not None


@pytest.mark.parametrize("save_setting, expect_saved", [(False, False), (True, True), ("missing", True)])
def test_close_saving_follows_the_setting(host, folders, save_setting, expect_saved):
    left, right = folders
    scr = open_screen(host, None, right)
    settings().LeftPath.value = "/before/"
    settings().RightPath.value = "/before/"
    if save_setting == "missing":
        with removed_setting("savePositonOnList"):
            scr.close()
            host.run_pending()
    else:
        settings().savePositonOnList.value = save_setting
        scr.close()
        host.run_pending()
    assert scr.__dict__ == {}
    if expect_saved:
        # A pane on the device list saves none, which reads back as no start folder.
        assert settings().LeftPath.getValue() is None
        assert settings().RightPath.value == right
    else:
        assert settings().LeftPath.value == "/before/" and settings().RightPath.value == "/before/"


def test_opening_many_times_leaves_no_overlays_behind(host, folders):
    from standin import dialogs
    before = len(dialogs(host.session))
    for _ in range(5):
        scr = open_screen(host, *folders)
        scr.close()
        host.run_pending()
    assert len(dialogs(host.session)) == before


@pytest.mark.parametrize("width, notice", [(1919, True), (1280, True), (1920, False)])
def test_small_desktop_notice(run_fresh, tmp_path, width, notice):
    code = textwrap.dedent("""
        import standin
        session = standin.reset()
        import {pkg}.main as m
        from Components.config import config
        config.plugins.filemanagerzel.LeftPath.value = {folder!r}
        scr = session.open(m.ZELmain)
        standin.run_pending()
        box = scr.cacheDialog
        print("HISTORY=%r" % (box.history,))
        print("SHOWN=%r ACTIONS=%r" % (box.Shown, scr["actions"].enabled))
        standin.advance(6.9)
        print("AT6.9=%r" % (box.Shown,))
        standin.advance(0.2)
        print("AT7.1=%r" % (box.Shown,))
    """).format(pkg=PKG, folder=str(tmp_path) + "/")
    proc = run_fresh(code, env={"STANDIN_DESKTOP_WIDTH": width})
    assert proc.returncode == 0, proc.stderr
    out = proc.stdout
    if notice:
        assert ("HISTORY=[{'duration': 7000, 'title': 'Skin Info', 'message': 'For the best view of FileManagerZEL "
                "please install some of FullHD skins', 'ikona': 'information', 'red': False, 'YesNo': False}]") in out
        assert "SHOWN=True ACTIONS=True" in out and "AT6.9=True" in out and "AT7.1=False" in out
    else:
        assert "HISTORY=[]" in out and "SHOWN=False" in out
