"""Hand-over of the keys between the browser and its overlay dialogs."""
import pytest

from support.file_manager import open_screen
from support.recorders import Spy

# (start method, its arguments, screen map, overlay attribute, what the overlay's start gets)
PAIRS = [
    ("ZELdialogStart", (-1, "Title", "Message", "error", False, True), "dialogactions", "cacheDialog",
     (-1, "Title", "Message", "error", False, True)),
    ("ZELdialogPopUpMenuStart", (2, [("A", "a"), ("B", "b")], 70, "auto", "center", "center", 250),
     "dialog_popup_menu", "cacheDialogPopUP", (2, [("A", "a"), ("B", "b")], 70, "auto", "center", "center", 250)),
    ("ZELdialogFileInfoStart", ("/tmp/x.txt", True, "txt"), "dialog_file_info", "cacheDialogFileInfo",
     ("/tmp/x.txt", True, "txt")),
    ("ZELdialogArchiverViewerStart", ("/tmp/a.zip", "preview"), "dialog_archive_viewer",
     "cacheDialogArchiverViewer", ("/tmp/a.zip", "preview")),
]
STOPS = {"ZELdialogStart": "ZELdialogStop", "ZELdialogPopUpMenuStart": "ZELdialogPopUpMenuStop",
         "ZELdialogFileInfoStart": "ZELdialogFileInfoStop",
         "ZELdialogArchiverViewerStart": "ZELdialogArchiverViewerStop"}


@pytest.fixture
def screen(host, tmp_path, tree):
    tree(tmp_path, {"one/": None, "two/": None, "f.txt": "x"})
    return open_screen(host, str(tmp_path) + "/", str(tmp_path) + "/")


@pytest.mark.parametrize("start, args, screen_map, overlay, passed", PAIRS, ids=[p[0] for p in PAIRS])
def test_start_and_stop_run_their_six_steps_in_order(host, screen, start, args, screen_map, overlay, passed):
    dialog = getattr(screen, overlay)
    spy = Spy().watch(screen["actions"], "main", "setEnabled", "execBegin", "execEnd")
    spy.watch(screen[screen_map], "map", "setEnabled", "execBegin", "execEnd")
    spy.watch(dialog["actions"], "own", "setEnabled", "execBegin", "execEnd")
    spy.watch(dialog, "dialog", "start", "stop")
    getattr(screen, start)(*args)
    assert spy.calls == [("main", "setEnabled", False), ("main", "execEnd"), ("map", "setEnabled", True),
                         ("map", "execBegin"), ("own", "execBegin"), ("dialog", "start") + passed]
    assert host.overlays() == [dialog]
    assert not screen["actions"].bound and screen[screen_map].bound and dialog["actions"].bound
    del spy.calls[:]
    getattr(screen, STOPS[start])()
    assert spy.calls == [("main", "setEnabled", True), ("main", "execBegin"), ("map", "setEnabled", False),
                         ("map", "execEnd"), ("own", "execEnd"), ("dialog", "stop")]
    assert host.overlays() == []
    assert screen["actions"].enabled and screen["actions"].bound
    assert not screen[screen_map].enabled and not screen[screen_map].bound and not dialog["actions"].bound


def test_cancel_on_the_message_box_only_stops_it(host, screen):
    screen.popup_response1 = "install_rclone"
    screen.ZELdialogStart(-1, "Confirm", "Sure?", "question", False, True)
    host.press("down")
    assert screen["list_left"].getSelectionIndex() == 0     # the panes do not get the keys
    host.press("cancel")
    assert host.overlays() == [] and screen.popup_response1 == "install_rclone"
    assert screen.session.current_dialog is screen          # cancel did not close the browser
    host.press("down")
    assert screen["list_left"].getSelectionIndex() == 1


def test_popup_defaults_and_cancel(host, screen):
    screen.ZELdialogPopUpMenuStart()
    assert screen.cacheDialogPopUP.history[-1] == {"rows": 1, "text_in_rows": [], "height": 60, "width": 0,
                                                   "pos_left": 0, "pos_top": 0, "width_offset": 0}
    host.press("cancel")
    assert host.overlays() == [] and screen["actions"].bound


@pytest.mark.parametrize("key", ["ok", "cancel"])
def test_ok_and_cancel_close_the_file_information(host, screen, key):
    screen.ZELdialogFileInfoStart("/tmp/x.txt", True, "txt")
    assert host.overlays() == [screen.cacheDialogFileInfo]
    host.press(key)
    assert host.overlays() == [] and screen.session.current_dialog is screen
    host.press("down")
    assert screen["list_left"].getSelectionIndex() == 1


@pytest.mark.parametrize("key", ["ok", "cancel"])
def test_ok_and_cancel_close_the_archive_viewer(host, screen, key):
    screen.ZELdialogArchiverViewerStart("/tmp/a.zip", "preview")
    host.press(key)
    assert host.overlays() == [] and screen["actions"].bound


def test_message_box_started_again_while_shown(host, screen):
    screen.ZELdialogStart(-1, "Confirm", "Sure?", "question", False, True)
    screen.ZELdialogStart(-1, "Error", "Read-only", "error", False, False)
    assert screen.cacheDialog.history[-1]["title"] == "Error"
    screen.ZELdialogStop()
    assert host.overlays() == [] and screen["actions"].bound and not screen["dialogactions"].bound
