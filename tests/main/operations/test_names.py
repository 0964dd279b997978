"""Rename, new folder and new file through the keyboard, on real files with hostile names; none
of them replaces an existing entry."""
import pytest


def keyboard(fm):
    from Screens.VirtualKeyBoard import VirtualKeyBoard
    kb = fm.host.current
    assert isinstance(kb, VirtualKeyBoard)
    return kb


def type_and_save(fm, text):
    kb = keyboard(fm)
    kb.setText(text)
    fm.host.press("save")
    fm.host.run_pending()


def test_rename_hostile_names(fm, tree, hostile):
    tree(fm.left, {hostile[1]: "one"})
    fm.screen.doRefresh()
    index = fm.select(hostile[1])
    fm.pick("rename")
    assert keyboard(fm)["text"].getText() == hostile[1]
    type_and_save(fm, hostile[3])
    assert (fm.left / hostile[3]).read_text() == "one" and not (fm.left / hostile[1]).exists()
    assert fm.active.getSelectionIndex() == index and fm.host.current is fm.screen


def test_rename_of_a_folder_row_strips_the_slash(fm, tree):
    tree(fm.left, {"old dir/x": "x"})
    fm.screen.doRefresh()
    fm.select(str(fm.left / "old dir") + "/")
    fm.pick("rename")
    assert fm.screen.fajl_ili_folder == str(fm.left / "old dir") and fm.screen.temp_name == "old dir"
    type_and_save(fm, "new dir")
    assert (fm.left / "new dir" / "x").exists()


def test_rename_onto_an_existing_entry_is_refused(fm, tree):
    tree(fm.left, {"a.txt": "keep a", "b.txt": "keep b"})
    fm.screen.doRefresh()
    fm.select("a.txt")
    fm.pick("rename")
    type_and_save(fm, "b.txt")
    box = fm.last_box
    assert box["title"] == "Error" and "[Errno 17] File exists" in box["message"]
    assert (fm.left / "a.txt").read_text() == "keep a" and (fm.left / "b.txt").read_text() == "keep b"


def test_rename_to_the_same_name_succeeds_and_empty_text_does_nothing(fm, tree):
    tree(fm.left, {"a.txt": "x"})
    fm.screen.doRefresh()
    fm.select("a.txt")
    n = len(fm.boxes())
    fm.pick("rename")
    type_and_save(fm, "a.txt")
    assert len(fm.boxes()) == n and (fm.left / "a.txt").exists()
    for text in ("", None):
        fm.pick("rename")
        if text is None:
            fm.host.press("cancel")
        else:
            type_and_save(fm, text)
        fm.host.run_pending()
        assert len(fm.boxes()) == n and [p.name for p in fm.left.iterdir()] == ["a.txt"]


def test_new_folder_and_file(fm, hostile):
    fm.pick("make_new")
    assert [r[1] for r in fm.popup.rows] == ["make_new_folder", "make_new_file"]
    assert fm.popup.history[-1]["width_offset"] == 200
    fm.choose("make_new_folder")
    type_and_save(fm, hostile[5])
    assert (fm.left / hostile[5]).is_dir()
    fm.pick("make_new")
    fm.choose("make_new_file")
    type_and_save(fm, hostile[5] + "/" + hostile[0])   # a "/" makes it below the subfolder
    assert (fm.left / hostile[5] / hostile[0]).read_bytes() == b"\n\n"
    assert any(r[0][0] == str(fm.left / hostile[5]) + "/" for r in fm.active.list)


@pytest.mark.parametrize("key", ["make_new_folder", "make_new_file"])
def test_new_entry_never_replaces_an_existing_one(fm, tree, key):
    tree(fm.left, {"taken": "precious", "taken dir/inside": "x"})
    fm.screen.doRefresh()
    for name in ("taken", "taken dir"):
        fm.pick("make_new")
        fm.choose(key)
        type_and_save(fm, name)
        assert fm.last_box["title"] == "Error" and "[Errno 17] File exists" in fm.last_box["message"]
        fm.answer()
    assert (fm.left / "taken").read_text() == "precious" and (fm.left / "taken dir" / "inside").exists()
