"""The runner's picture of the screen: the layout's places and sizes, shown widgets only, the
list's selected row, pictures, colour escapes, and the shown overlays over the screen."""
import os

import pytest
from PIL import Image

from standin import screen_shot
from support.file_manager import open_screen

WINDOW = screen_shot.WINDOW_COLOUR


def colours(image, box):
    """The distinct colours in box (x, y, w, h) of the picture."""
    x, y, w, h = box
    return {c for _, c in image.crop((x, y, x + w, y + h)).getcolors(1 << 20)}


@pytest.fixture
def picture_file(tmp_path):
    path = tmp_path / "red.png"
    Image.new("RGB", (60, 40), (200, 20, 20)).save(path)
    return str(path)


@pytest.fixture
def sample(host, picture_file):
    """A screen of every kind of widget, and an overlay it instantiated (not shown yet)."""
    from Components.Label import Label
    from Components.MenuList import MenuList
    from Components.Pixmap import Pixmap
    from Screens.Screen import Screen
    from Tools.LoadPixmap import LoadPixmap

    class Box(Screen):
        skin = """<screen position="600,300" size="700,300" flags="wfNoBorder" backgroundColor="#00304050" zPosition="5">
            <widget name="text" position="20,20" size="660,60" font="Regular;30" />
        </screen>"""

        def __init__(self, session):
            Screen.__init__(self, session)
            self["text"] = Label("On top")

    class Sample(Screen):
        skin = """<screen position="100,100" size="1600,800" title="Sample" flags="wfNoBorder">
            <widget name="shown" position="20,20" size="700,60" font="Regular;40" />
            <widget name="hidden" position="20,100" size="700,60" font="Regular;40" />
            <widget name="coloured" position="20,180" size="700,60" font="Regular;40" />
            <widget name="rows" position="800,20" size="700,300" itemHeight="50" font="Regular;28" />
            <widget name="picture" position="20,400" size="200,200" />
            <widget name="wide" position="20,700" size="1500,60" font="Regular;30" halign="right" />
        </screen>"""

        def __init__(self, session):
            Screen.__init__(self, session)
            self["shown"] = Label("Known label")
            self["hidden"] = Label("Hidden text")
            self["coloured"] = Label("\\c00??0000Red \\c0000??00green")
            self["rows"] = MenuList(["row %d" % k for k in range(8)])
            self["picture"] = Pixmap()
            self["wide"] = Label("right")
            self["unplaced"] = Label("no layout entry")
            self.onLayoutFinish.append(self.ready)

        def ready(self):
            self["hidden"].hide()
            self["rows"].moveToIndex(2)
            self["picture"].instance.setPixmap(LoadPixmap(picture_file))
            self.box = self.session.instantiateDialog(Box)
            self.box.hide()

    return host.open(Sample)


def test_layout_places_texts_rows_and_pictures(sample):
    from enigma import getDesktop
    shot = screen_shot.picture()
    desktop = getDesktop(0).size()
    assert shot.size == (desktop.width(), desktop.height())
    x0, y0 = 100, 100                                   # the window's place
    assert colours(shot, (0, 0, 100, 100)) == {screen_shot.DESKTOP_COLOUR}
    assert len(colours(shot, (x0 + 20, y0 + 20, 700, 60))) > 2          # the known label's text
    assert colours(shot, (x0 + 20, y0 + 100, 700, 60)) == {WINDOW}      # the hidden label: blank
    coloured = colours(shot, (x0 + 20, y0 + 180, 700, 60))
    assert (255, 0, 0) in coloured and (0, 255, 0) in coloured
    # Rows of 50 pixels from y 20: the third one (index 2) is the selected one.
    for k in range(6):
        row = colours(shot, (x0 + 800, y0 + 20 + 50 * k, 700, 50))
        assert (screen_shot.SELECTION_COLOUR in row) == (k == 2), k
        assert len(row) > 2, k                                           # each row has its text
    # The picture at its natural size in the widget's corner, the rest of the widget blank.
    assert colours(shot, (x0 + 20, y0 + 400, 60, 40)) == {(200, 20, 20)}
    assert colours(shot, (x0 + 90, y0 + 450, 100, 100)) == {WINDOW}
    # halign="right": the text ends at the widget's right edge.
    assert colours(shot, (x0 + 20, y0 + 700, 1300, 60)) == {WINDOW}
    assert len(colours(shot, (x0 + 1420, y0 + 700, 100, 60))) > 2
    # A component that the layout does not place is nowhere (the stand-in's default place is 0,0).
    assert colours(shot, (x0, y0, 20, 20)) == {WINDOW}


def test_a_shown_overlay_is_drawn_over_the_screen(sample):
    sample.box.show()
    shot = screen_shot.picture()
    # The box covers the list's right part and the label's; its own text is on it.
    assert colours(shot, (600 + 600, 300 + 200, 80, 80)) == {(0x30, 0x40, 0x50)}
    assert len(colours(shot, (600 + 20, 300 + 20, 300, 60))) > 2
    # Only the screen asked for: without the box.
    alone = screen_shot.picture(sample)
    assert (0x30, 0x40, 0x50) not in colours(alone, (600, 300, 700, 300))


def test_file_manager_shot_is_written_in_place_of_a_planted_link(host, tmp_path, tree):
    tree(tmp_path / "left", {"alpha.txt": "a", "sub/": None})
    tree(tmp_path / "right", {"beta.txt": "b"})
    open_screen(host, str(tmp_path / "left") + "/", str(tmp_path / "right") + "/")
    victim = tmp_path / "victim"
    victim.write_text("keep")
    shot_path = tmp_path / "fm.png"
    os.symlink(victim, shot_path)
    assert screen_shot.draw(shot_path) == str(shot_path)
    assert victim.read_text() == "keep" and not shot_path.is_symlink()
    assert sorted(os.listdir(tmp_path)) == ["fm.png", "left", "right", "victim"]
    with Image.open(shot_path) as shot:
        assert shot.format == "PNG"
        shot = shot.convert("RGB")
    # The left path label (30,80 900x50) and the rows of both panes show text.
    assert len(colours(shot, (30, 80, 900, 50))) > 2
    assert len(colours(shot, (990, 150 + 80, 900, 80))) > 2          # "beta.txt", second row
    with pytest.raises(ValueError, match="unknown picture file ending"):
        screen_shot.draw(tmp_path / "fm.nothing")


def text_rows(image, box, background):
    """(top, bottom) of the pixels in box (x, y, w, h) that differ from the background, relative
    to the box's top; None when there are none."""
    x, y, w, h = box
    crop = image.crop((x, y, x + w, y + h))
    rows = [r for r in range(h) if any(crop.getpixel((c, r)) != background for c in range(0, w, 2))]
    return (rows[0], rows[-1]) if rows else None


def test_text_viewer_rows_keep_their_text_inside_the_row(host, tmp_path):
    from support.file_manager import main_module
    path = tmp_path / "lines.txt"
    path.write_text("first line\nsecond line\nthird\n")
    viewer = host.open(main_module().ZELPreviewTextFile, str(path))
    viewer["list"].moveToIndex(1)
    shot = screen_shot.picture()
    # Rows of 40 pixels from y 90 (the layout), 28-pixel text: each row's text lies within it,
    # about in its middle, and the selected row is on the selection colour.
    for k, background in enumerate([WINDOW, screen_shot.SELECTION_COLOUR, WINDOW]):
        top, bottom = text_rows(shot, (40, 90 + 40 * k, 600, 40), background)
        assert 2 <= top and bottom <= 37 and abs((top + bottom) - 39) <= 12, (k, top, bottom)


def test_the_scrolling_name_covers_the_selected_row_s_own(host, tmp_path, tree):
    from PIL import Image as PILImage
    long_name = "a-name-much-too-long-for-one-row-of-the-pane-so-that-it-scrolls.txt"
    tree(tmp_path / "left", {long_name: ""})
    tree(tmp_path / "right", {})
    screen = open_screen(host, str(tmp_path / "left") + "/", str(tmp_path / "right") + "/")
    host.keys("down")
    host.advance(1.5)                       # the marquee starts and scrolls
    anim = screen["anim"]
    assert anim.instance.isVisible() and anim.getText() != long_name
    shot = screen_shot.picture()
    pos, size = anim.instance.getAbsolutePosition(), anim.instance.size()
    box = (pos.x(), pos.y(), size.width(), size.height())
    # The label's box shows its own text on the selection colour, and nothing of the row's.
    alone = PILImage.new("RGB", size=(box[2], box[3]), color=screen_shot.SELECTION_COLOUR)
    screen_shot.paint_text(alone, (0, 0, box[2], box[3]), anim.getText(), anim.instance.font_size,
                           screen_shot.TEXT_COLOUR, valign="center", wrap=False)
    assert shot.crop((box[0], box[1], box[0] + box[2], box[1] + box[3])).tobytes() == alone.tobytes()
