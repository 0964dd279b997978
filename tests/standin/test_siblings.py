"""The sibling stand-ins: the file manager's pane list, overlays, transfer worker, picture decoder; the
movie plug-in's screens that only stand for the real ones."""
import pytest

import standin
from Plugins.SystemPlugins.FileManagerZEL import ticker, FileList as fl
from Plugins.SystemPlugins.FileManagerZEL.FileList import FileList
from Plugins.SystemPlugins.FileManagerZEL.ZELMessage import ZELMessage
from Plugins.SystemPlugins.FileManagerZEL.popup import ZELpopUpMenu
from Screens.Screen import Screen


class Holder(Screen):
    skin = '<screen name="Holder" position="0,0" size="1920,1080"><widget name="pane" position="30,150" size="900,800" /></screen>'

    def __init__(self, session, folder):
        Screen.__init__(self, session)
        self["pane"] = FileList(folder)


def test_pane_rows_and_descent(host, tree, tmp_path):
    tree(tmp_path, {"b/": None, "a/": None, "z.txt": "z", "c.txt": "c"})
    pane = host.open(Holder, str(tmp_path))["pane"]
    assert pane.standin_rows() == ["..", "a", "b", "c.txt", "z.txt"]
    assert pane.getCurrentDirectory() == str(tmp_path) + "/"
    assert pane.getFilename() == str(tmp_path.parent) + "/" and pane.canDescent()
    pane.moveToIndex(3)
    assert pane.getFilename() == "c.txt" and not pane.canDescent()
    pane.moveToIndex(2)
    pane.descent()
    assert pane.getCurrentDirectory() == str(tmp_path / "b") + "/" and pane.getSelectionIndex() == 0
    pane.descent()   # parent row: back, with the folder we came from selected
    assert pane.getFilename() == str(tmp_path / "b") + "/"
    # page size from the widget height (800) and the 80-pixel rows
    assert pane.instance.page_size() == 10


def test_device_list(host):
    fl.set_devices(["/media/hdd", "/media/usb/"])
    try:
        pane = host.open(Holder, None)["pane"]
        assert pane.getCurrentDirectory() is None
        assert [r[0][0] for r in pane.list] == ["/media/hdd/", "/media/usb/", "dodaj_novi_izvor"]
        pane.moveToIndex(2)
        assert pane.getFilename() == "dodaj_novi_izvor" and not pane.canDescent()
    finally:
        fl.set_devices(None)


def test_message_box_yes_no_and_timeout(host):
    host.open(Screen)
    box = host.session.instantiateDialog(ZELMessage)
    assert not box.Shown and host.overlays() == []
    box["actions"].execBegin()
    box.start(-1, "Confirm", "Delete?", "question", False, True)
    assert box.Shown and box.response() == "Yes" and host.overlays() == [box]
    host.press("right")
    assert box.response() == "No"
    box.stop()
    assert not box.Shown
    box.start(7000, "Skin Info", "text", "information", False)
    # A notice asks nothing: response() is still the answer of the last Yes/No box, and the box
    # says nowhere what it shows (only what its screens are promised: start, stop, response,
    # Shown, its key map).
    assert box.response() == "No" and not hasattr(box, "YesNo")
    host.advance(6.9)
    assert box.Shown
    host.advance(0.2)
    assert not box.Shown and box.history[-1]["title"] == "Skin Info"
    # Deleted while a duration runs: the timer is stopped with it (nothing fires on the empty box).
    box.start(7000, "Skin Info", "text", "information", False)
    host.session.deleteDialog(box)
    host.advance(8)


def test_popup_skips_separators(host):
    host.open(Screen)
    pop = host.session.instantiateDialog(ZELpopUpMenu)
    pop["actions"].execBegin()
    pop.start(rows=4, text_in_rows=[("Copy", "copy"), ("", ""), ("Rename", "rename"), ("About", "about")],
              height=60, width="auto", pos_left="center", pos_top="center", width_offset=200)
    assert pop.response()[:2] == ("Copy", "copy")
    host.press("down")
    assert pop.response() == ("Rename", "rename", "Rename")
    host.press("up")
    assert pop.response()[1] == "copy"
    x, y, w, h = pop.geometry
    assert w == 20 * len("Rename") + 200 and h == 240 and x == (1920 - w) // 2


@pytest.mark.parametrize("kind, name, expect", [
    ("copy", "f.txt", {"src/f.txt", "dst/f.txt"}),
    ("move", "f.txt", {"dst/f.txt"}),
    ("copy_folder", "SRC/d/", {"src/d/g.txt", "dst/d/g.txt", "src/f.txt"}),
    ("delete_folder", "SRC/d/", {"src/f.txt"}),
])
def test_transfer_worker(host, tree, tmp_path, kind, name, expect):
    tree(tmp_path, {"src/f.txt": "f", "src/d/g.txt": "g", "dst/": None})
    src, dst = str(tmp_path / "src") + "/", str(tmp_path / "dst") + "/"
    host.open(Screen)
    t = host.session.instantiateDialog(ticker.ZELWorkingTicker)
    ticker.DELAY = 0.2
    try:
        t.start(src, dst, name.replace("SRC/", src), kind, "copy.png")
        assert ticker.isWorking
        host.run_until(lambda: not ticker.isWorking)
    finally:
        ticker.DELAY = 0.0
    files = {str(p.relative_to(tmp_path)) for p in tmp_path.rglob("*") if p.is_file()}
    if kind in ("copy", "copy_folder"):
        expect = expect | {"src/d/g.txt", "src/f.txt"}
    if kind == "move":
        expect = expect | {"src/d/g.txt"}
    assert files == expect


def test_picture_decoder_delivers_on_the_loop(host, tmp_path):
    from PIL import Image
    from enigma import ePicLoad
    p = tmp_path / "p.png"
    Image.new("RGB", (800, 600)).save(p)
    pl = ePicLoad()
    got = []
    pl.PictureData.get().append(got.append)
    assert pl.setPara((400, 400, 1, 1, True, 1, "#00000000")) == 1
    assert pl.startDecode(str(p)) == 0 and got == []
    host.run_pending()
    assert len(got) == 1 and pl.getData().size().width() == 400 and pl.getData().size().height() == 300
    assert pl.startDecode(str(tmp_path / "missing.png")) == 1
    assert pl.startDecode(str(p), 0, 0, False) == 0
    host.run_pending()
    assert len(got) == 1   # no signal in synchronous mode


@pytest.mark.parametrize("module, cls, args", [
    ("extra", "ZELimdbExtraInfo", ("603", "movie")),
    ("jos", "ZELimdbJos", ("603", "Film A", "movie")),
])
def test_movie_sibling_stand_ins_say_so_and_close_with_exit(host, module, cls, args):
    import importlib
    screen_class = getattr(importlib.import_module("Plugins.Extensions.IMDbZEL." + module), cls)
    screen = host.open(screen_class, *args)
    info = host.texts(screen)["info"]
    assert info.startswith("Stand-in of the movie plug-in's ") and info.endswith("\nExit closes it.")
    assert all(repr(a) in info for a in args)
    host.keys("cancel")
    assert host.current is None
