"""Rename, new folder and new file through the keyboard, on real files with hostile names; none
of them replaces an existing entry."""
import json
import os
import subprocess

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


# A file system without the no-replace rename refuses it with EINVAL. This stub, preloaded into
# a child interpreter, makes every no-replace rename answer so, to reach the module's fall-back.
REFUSING_RENAME = r'''
#include <cerrno>
#include <unistd.h>
extern "C" int renameat2(int, const char*, int, const char*, unsigned int) {
    static const char said[] = "no-replace rename refused\n";
    if (write(2, said, sizeof said - 1) < 0) {}
    errno = EINVAL;
    return -1;
}
'''

FALLBACK_CHILD = r'''
import json
import standin
from support.file_manager import open_fm
from support.host import Host
host = Host(standin.reset())
fm = open_fm(host, %(left)r, %(left)r, %(remotes)r)
out = {}
for old, new in %(renames)r:
    boxes = len(fm.boxes())
    fm.select(old)
    fm.pick("rename")
    host.current.setText(new)
    host.press("save")
    host.run_pending()
    out[new] = fm.last_box["message"] if len(fm.boxes()) > boxes else None
    if fm.box.Shown:
        fm.answer()
print("RESULT" + json.dumps(out))
'''

AFTER_2038 = 2208988800  # 2040-01-01: past what a 32-bit time_t holds


def test_rename_without_the_no_replace_call_still_never_replaces(run_fresh, tmp_path):
    (tmp_path / "refusing.cpp").write_text(REFUSING_RENAME)
    stub = tmp_path / "refusing.so"
    subprocess.run(["g++", "-shared", "-fPIC", "-o", str(stub), str(tmp_path / "refusing.cpp")], check=True)
    left = tmp_path / "left"
    left.mkdir()
    for name in ("a1.txt", "a2.txt", "a3.txt", "dated.txt", "taken.txt"):
        (left / name).write_text(name)
    # lstat with a 32-bit time_t fails on this file (EOVERFLOW): it still exists.
    os.utime(left / "dated.txt", (AFTER_2038, AFTER_2038))
    renames = [("a1.txt", "dated.txt"), ("a2.txt", "taken.txt"), ("a3.txt", "free.txt")]
    code = FALLBACK_CHILD % {"left": str(left), "remotes": str(tmp_path / "rclone.conf"), "renames": renames}
    r = run_fresh(code, env={"LD_PRELOAD": stub}, timeout=120)
    assert r.returncode == 0, r.stdout + r.stderr
    assert r.stderr.count("no-replace rename refused") == 3, r.stderr
    out = json.loads(r.stdout.split("RESULT", 1)[1])
    for old, new in renames[:2]:
        assert (left / new).read_text() == new and (left / old).read_text() == old, new
        assert "[Errno 17] File exists" in (out[new] or ""), new
    assert out["free.txt"] is None
    assert (left / "free.txt").read_text() == "a3.txt" and not (left / "a3.txt").exists()
