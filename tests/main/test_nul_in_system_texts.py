"""A text holding a NUL that the file manager would hand to the system as a C string (a name to
rename, a folder to measure) is refused with Python's own error, ValueError("embedded null
byte"), shown in the error box; nothing is done on the text cut at the NUL."""
import pytest


def type_and_save(fm, text):
    fm.host.current.setText(text)
    fm.host.press("save")
    fm.host.run_pending()


def rename_to(fm):
    fm.select("a.txt")
    fm.pick("rename")
    type_and_save(fm, "bad\0name")            # cut: renamed to "bad"


def rename_from(fm):
    fm.select("a.txt")
    fm.pick("rename")
    fm.screen.fajl_ili_folder = str(fm.left / "a.txt") + "\0.old"  # cut: "a.txt" renamed
    type_and_save(fm, "b.txt")


def folder_size(fm):
    fm.screen.fajl_ili_folder = str(fm.left / "data") + "\0x"
    fm.screen.calculateSize()                  # the worker's body, here on the test's thread
    fm.host.run_until(lambda: fm.boxes(), timeout=5)


@pytest.mark.parametrize("action", [rename_to, rename_from, folder_size], ids=lambda f: f.__name__)
def test_a_nul_is_refused_before_the_system_sees_the_text(fm, tree, action):
    tree(fm.left, {"a.txt": "one", "data/f.bin": b"z" * 5000})
    fm.screen.doRefresh()
    before = len(fm.boxes())
    action(fm)
    assert len(fm.boxes()) == before + 1
    box = fm.last_box
    assert (box["title"], box["message"]) == ("Error", "embedded null byte")
    assert sorted(p.name for p in fm.left.iterdir()) == ["a.txt", "data"]
    assert (fm.left / "a.txt").read_text() == "one"
