"""truncatePath: fitting a folder path into a label, measured in the label itself.

The stand-in measures 20 pixels per character unless a test sets another measure."""
import pytest

from enigma import eSize

from support.file_manager import main_module


def label(width_px):
    from Components.Label import Label
    lbl = Label("")
    lbl.GUIcreate(None)
    lbl.instance.resize(eSize(width_px, 50))
    return lbl


def chars(n):
    return 20 * n


@pytest.mark.parametrize("path, width, expected", [
    ("/", chars(5), "/"),
    ("/media/hdd/", chars(40), "/media/hdd"),                         # trailing "/" never kept
    ("/media/hdd///", chars(40), "/media/hdd"),
    ("/media/hdd", chars(10), "/media/hdd"),                          # exactly the label's width
    ("/media/hdd/movie/film", chars(21), "/media/hdd/movie/film"),
    ("/media/hdd/movie/film/", chars(19), "/.../hdd/movie/film"),     # one folder dropped
    ("/media/hdd/movie/film", chars(18), "/.../.../.../film"),
    ("/media/hdd/movie/film", chars(17), "/.../.../.../film"),
    ("/media/hdd/movie/film", chars(16.9), ".../.../.../...m"),      # tail of the last component
    ("/media/hdd/movie/film", chars(16), "/media/hdd/movie/film"),    # the prefix leaves no room
    ("abcdef", chars(5), "...f"),                                     # n = 1: prefix "..."
    ("abcdefgh", chars(7.5), "...efgh"),
    ("/abcdef", chars(5), "...f"),                                    # n = 2: prefix "..." too
    ("/abcdefgh/", chars(7), "...fgh"),
    (None, chars(5), None),                                           # the device list
])
def test_fitting_table(host, path, width, expected):
    assert main_module().truncatePath(path, label(int(width))) == expected


def test_widths_come_from_the_label_and_wrapping_is_switched_off(host):
    from standin.state import CHAR_WIDTH
    m = main_module()
    wide = {"W": 60}
    host.standin.set_text_measure(lambda text, size: sum(wide.get(ch, CHAR_WIDTH) for ch in text))
    lbl = label(chars(12))
    # "/WWW/abc" is 3 * 60 + 5 * 20 = 280 pixels: too wide for 240, though 8 characters
    # would fit at 20 pixels each; dropping WWW does fit.
    assert m.truncatePath("/WWW/abc/", lbl) == "/.../abc"
    assert lbl.instance.noWrap == 1
    assert lbl.getText() == "/.../abc"   # the last text measured stays in the label


def test_tail_must_be_strictly_narrower_than_the_room_left(host):
    m = main_module()
    # prefix ".../..." is 7 chars = 140 px; W = 200 leaves 60: a tail of 3 chars (60) is not < 60.
    assert m.truncatePath("/aaaaaaaa/bbbbbb", label(200)) == ".../...bb"


@pytest.mark.parametrize("bad_label", ["no widget", "failing"])
def test_never_raises(host, bad_label):
    from Components.Label import Label
    m = main_module()
    lbl = Label("")
    if bad_label == "failing":
        lbl.GUIcreate(None)
        lbl.instance.calculateSize = None   # a host call that fails
    assert m.truncatePath("/media/hdd/", lbl) == "/media/hdd"
    assert m.truncatePath(12, lbl) == 12
