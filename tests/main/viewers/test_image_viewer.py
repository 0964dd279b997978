"""The picture viewer on a real folder: the folder's pictures, the count, Left and Right with
wrap-around from the opened picture's place, the scaled display through the picture decoder
and the native-size display centred on the screen."""
import os

import pytest
from PIL import Image

KINDS = {"JPEG": "a.jpg", "PNG": "b.png", "GIF": "c.gif", "BMP": "d.bmp"}


def picture(path, size=(800, 600), kind=None):
    kind = kind or {".jpg": "JPEG", "jpeg": "JPEG", ".png": "PNG", ".gif": "GIF", ".bmp": "BMP"}[str(path).lower()[-4:]]
    Image.new("RGB", size, (10, 120, 200)).save(path, kind)
    return str(path)


@pytest.fixture
def gallery(tmp_path):
    """A folder with a picture of each kind, names in mixed case, other files and sub-folders."""
    d = tmp_path / "gallery"
    d.mkdir()
    for kind, name in KINDS.items():
        picture(d / name, kind=kind)
    picture(d / "IMG.JPG", kind="JPEG")
    picture(d / "e.Gif", (300, 200), kind="GIF")
    picture(d / "photo.jpeg", (2500, 600), kind="JPEG")
    (d / "notes.txt").write_text("not a picture")
    (d / "sub.png").mkdir()            # a folder whose name passes the test
    (d / "plain").mkdir()
    return d


def listed(folder):
    """The viewer's list for the folder: the directory's own order, names passing the test."""
    ends = (".jpg", ".png", "jpeg", "bmp", "gif")
    return [str(folder) + "/" + n for n in os.listdir(folder) if n.lower().endswith(ends)]


def open_viewer(host, fm, path):
    viewer = host.open(fm.ZELPreviewImageFile, str(path))
    host.run_pending()
    return viewer


def geometry(viewer):
    inst = viewer["mBackdrop"].instance
    return (inst.size().width(), inst.size().height(), inst.position().x(), inst.position().y())


def shown(viewer):
    pix = viewer["mBackdrop"].instance.pixmap
    return None if pix is None else os.path.basename(pix.path)


def test_starts_at_the_opened_picture_and_steps_with_wrap_around(host, fm, gallery):
    pictures = listed(gallery)
    assert len(pictures) == 8
    start = pictures.index(str(gallery / "b.png"))
    viewer = open_viewer(host, fm, gallery / "b.png")
    assert viewer.list == pictures
    assert host.texts(viewer)["count"] == "%d of 8" % (start + 1)
    assert host.texts(viewer)["name"] == "b.png"
    assert viewer["pic_left"].instance.pixmap.path.endswith("/skin/images/left_arrow.png")
    assert viewer["pic_right"].instance.pixmap.path.endswith("/skin/images/right_arrow.png")
    seen = []
    for _ in range(8):
        host.keys("right")
        seen.append((host.texts(viewer)["name"], host.texts(viewer)["count"]))
    order = [(start + k) % 8 for k in range(1, 9)]
    assert seen == [(os.path.basename(pictures[i]), "%d of 8" % (i + 1)) for i in order]
    host.keys("left")
    i = (start - 1) % 8
    assert (host.texts(viewer)["name"], host.texts(viewer)["count"]) == (os.path.basename(pictures[i]), "%d of 8" % (i + 1))


def test_one_picture_counts_one_of_one_without_arrows(host, fm, tmp_path):
    path = picture(tmp_path / "only.png")
    viewer = open_viewer(host, fm, path)
    assert host.texts(viewer)["count"] == "1 of 1"
    assert viewer["pic_left"].instance.pixmaps_set == [] and viewer["pic_right"].instance.pixmaps_set == []
    for key in ("left", "right"):
        host.keys(key)
        assert (host.texts(viewer)["count"], shown(viewer)) == ("1 of 1", "only.png")


def test_opened_picture_outside_the_name_test_is_shown_but_not_counted(host, fm, tmp_path):
    picture(tmp_path / "a.png")
    odd = picture(tmp_path / "strange.webp", kind="PNG")
    viewer = open_viewer(host, fm, odd)
    assert geometry(viewer) == (800, 600, 560, 240)   # read at its size; the loader knows no .webp
    assert viewer.list == [str(tmp_path / "a.png")]
    assert host.texts(viewer)["count"] == "1 of 1"


@pytest.mark.parametrize("size, placed", [
    ((800, 600), (560, 240)),
    ((801, 601), (559, 239)),       # half pixels are dropped
    ((1920, 1080), (0, 0)),
    ((2500, 600), (0, 240)),
    ((3000, 2000), (0, 0)),
])
def test_native_size_display_is_centred_on_the_screen(host, fm, tmp_path, size, placed):
    path = picture(tmp_path / "p.png", size)
    viewer = open_viewer(host, fm, path)
    assert geometry(viewer) == size + placed
    assert shown(viewer) == "p.png"
    assert viewer.picload.decoded == []


def test_gif_and_bmp_take_the_decoder_into_the_current_area(host, fm, tmp_path):
    native = picture(tmp_path / "a.png", (800, 600))
    picture(tmp_path / "b.GIF", (400, 400), kind="GIF")
    viewer = open_viewer(host, fm, native)
    while shown(viewer) != "b.GIF":
        host.keys("right")
    assert viewer.picload.decoded == [str(tmp_path / "b.GIF")]
    assert (viewer.picload._para["width"], viewer.picload._para["height"]) == (800, 600)
    assert geometry(viewer) == (800, 600, 560, 240)     # the widget was not moved
    assert viewer["mBackdrop"].instance.isVisible()


def test_stretch_setting_decodes_every_picture_into_the_layout(host, fm, fmconfig, tmp_path):
    fmconfig.stretchImages.value = True
    path = picture(tmp_path / "big.jpg", (3000, 2000))
    viewer = open_viewer(host, fm, path)
    assert viewer._STRETCH_IMAGE is True
    assert viewer.picload.decoded == [path]
    assert geometry(viewer) == (1920, 1080, 0, 0)
    assert viewer["mBackdrop"].instance.pixmap.size().width() <= 1920


def test_picture_the_pixmap_loader_cannot_read_shows_the_blank(host, fm, tmp_path):
    path = picture(tmp_path / "x.jpeg", (640, 480))     # the loader knows no ".jpeg"
    viewer = open_viewer(host, fm, path)
    assert shown(viewer) == "blank.png"
    assert geometry(viewer) == (640, 480, 640, 300)


def test_failed_picture_on_right_shows_the_error_and_back_hides_it_first(host, fm, tmp_path):
    picture(tmp_path / "a.png")
    (tmp_path / "folder.png").mkdir()
    viewer = open_viewer(host, fm, tmp_path / "a.png")
    host.keys("right")
    assert host.texts(viewer)["name"] == "folder.png"
    msg = viewer.cacheDialog.history[-1]
    assert (msg["duration"], msg["title"], msg["ikona"], msg["red"], msg["YesNo"]) == (-1, "Error", "error", False, False)
    assert shown(viewer) == "a.png"
    host.keys("back")
    assert not viewer.cacheDialog.Shown and host.current is viewer
    host.keys("ok")
    assert host.current is not viewer


def test_missing_picture_shows_nothing_and_keys_change_nothing(host, fm, tmp_path):
    viewer = open_viewer(host, fm, tmp_path / "gone.png")
    assert viewer.list == [] and shown(viewer) is None
    host.keys("left", "right")
    assert viewer.index == 0 and host.texts(viewer)["count"] == ""
    host.keys("back")
    assert host.current is not viewer
    assert not hasattr(viewer, "picload")


def test_unlistable_folder_and_root_listing(host, fm, tmp_path):
    viewer = open_viewer(host, fm, picture(tmp_path / "a.png"))
    assert viewer.getAllimages(str(tmp_path / "nope")) == []
    ends = (".jpg", ".png", "jpeg", "bmp", "gif")
    assert viewer.getAllimages("") == ["/" + n for n in os.listdir("/") if n.lower().endswith(ends)]
    assert viewer.getAllimages(str(tmp_path) + "/") == [str(tmp_path) + "/a.png"]
