"""The backdrop viewer on real picture files: the widget takes the picture's own size and is
centred on the 1920 x 1080 screen only where the picture is narrower (vertically only then too);
a missing file or one that cannot be loaded leaves it empty; OK, EXIT and blue close it."""
import importlib
import pathlib

import pytest
from PIL import Image

# The place and size that the layout file gives the widget.
LAYOUT = ((0, 0), (1920, 1080))


@pytest.fixture
def plugin(host):
    return importlib.import_module("Plugins.Extensions.IMDbZEL.plugin")


def picture(folder, size, name="backdrop_slika.jpg", mode="RGB", fmt="JPEG"):
    path = folder / name
    Image.new(mode, size, "navy").save(path, fmt)
    return path


def shown(viewer):
    """(position, size, pixmaps set) of the widget."""
    instance = viewer["mBackdrop"].instance
    p, s = instance.position(), instance.size()
    return (p.x(), p.y()), (s.width(), s.height()), instance.pixmaps_set


@pytest.mark.parametrize("size, place", [
    ((1920, 1080), (0, 0)),
    ((1280, 720), (320, 180)),
    ((1001, 500), (460, 290)),    # odd halves drop their remainder
    ((1920, 800), (0, 0)),        # as wide as the screen: not centred vertically
    ((1280, 1200), (320, 0)),     # narrower but higher: centred horizontally only
    ((2000, 800), (0, 0)),        # wider: not scaled down, not moved
])
def test_picture_keeps_its_size_and_is_placed(host, plugin, tmp_path, size, place):
    path = picture(tmp_path, size)
    viewer = host.open(plugin.ZELimdbMainBackdrop, path)
    assert viewer.slika == str(path)
    position, widget_size, pixmaps = shown(viewer)
    assert (position, widget_size) == (place, size)
    assert [(p.path, p.cached) for p in pixmaps] == [(str(path), False)]
    assert pixmaps[0].size().width() == size[0]


def not_a_picture(folder):
    path = folder / "backdrop_slika.jpg"
    path.write_bytes(b"<html>404 Not Found</html>")
    return path


@pytest.mark.parametrize("make", [
    lambda folder: folder / "backdrop_slika.jpg",                        # no file
    not_a_picture,                                                       # neither loader nor library read it
    lambda folder: picture(folder, (1280, 720), fmt="PNG"),              # a PNG under a ".jpg" name: the loader refuses it
    lambda folder: picture(folder, (1280, 720), name="backdrop.bmp", fmt="BMP"),  # a name the loader raises on
], ids=["no file", "not a picture", "png named jpg", "unloadable name"])
def test_unloadable_file_leaves_the_viewer_empty(host, plugin, tmp_path, make):
    viewer = host.open(plugin.ZELimdbMainBackdrop, str(make(tmp_path)))
    assert shown(viewer) == LAYOUT + ([],)
    host.keys("cancel")
    assert host.current is not viewer


@pytest.mark.parametrize("key", ["ok", "cancel", "blue"])
def test_keys_close_the_viewer(host, plugin, tmp_path, key):
    below = host.current
    viewer = host.open(plugin.ZELimdbMainBackdrop, picture(tmp_path, (1280, 720)))
    host.keys(key)
    assert host.current is below and host.current is not viewer


def test_screen_and_key_map(host, plugin, tmp_path):
    viewer = host.open(plugin.ZELimdbMainBackdrop, pathlib.Path(tmp_path / "none.jpg"))
    assert viewer.skinName == "ZELimdbMainBackdrop" and viewer.session is host.session
    actions = viewer["myActionMap"]
    assert actions.prio == -1
    assert actions.contexts == ["SetupActions", "ColorActions", "MenuActions"]
    assert set(actions.actions) == {"ok", "cancel", "blue"}


@pytest.mark.parametrize("family", ["pli", "atv"])
def test_file_test_of_each_family(host, plugin, tmp_path, family):
    """PLi's file test answers True or False, ATV's the path or False."""
    host.standin.set_family(family)
    viewer = host.open(plugin.ZELimdbMainBackdrop, picture(tmp_path, (1280, 720)))
    assert shown(viewer)[:2] == ((320, 180), (1280, 720))
    empty = host.open(plugin.ZELimdbMainBackdrop, tmp_path / "missing.jpg")
    assert shown(empty) == LAYOUT + ([],)


def test_picture_library_failure_still_shows_what_the_loader_gave(host, plugin, tmp_path, monkeypatch):
    """The host decodes pictures itself, so its loader may read a file that the picture library
    cannot: the widget keeps the layout's size and place and gets the loaded picture."""
    class Unreadable:
        @staticmethod
        def open(path):
            raise OSError("cannot identify image file %r" % path)

    monkeypatch.setattr(plugin, "Image", Unreadable)
    path = picture(tmp_path, (1280, 720))
    viewer = host.open(plugin.ZELimdbMainBackdrop, path)
    position, size, pixmaps = shown(viewer)
    assert (position, size) == LAYOUT
    assert [p.path for p in pixmaps] == [str(path)]
