"""Permissions and ownership with real chmod and chown; the remote refusal by folder name."""
import os
import stat

import pytest


def mode(p):
    return stat.S_IMODE(os.lstat(p).st_mode)


def run_key(fm, key):
    fm.pick("set_permission")
    fm.choose(key)


def test_sub_menu_rows(fm, tree):
    tree(fm.left, {"a": "x"})
    fm.screen.doRefresh()
    fm.select("a")
    fm.pick("set_permission")
    shown = fm.popup.history[-1]
    assert [r[1] for r in shown["text_in_rows"]] == ["444", "644", "755", "777", "ownership_to_all_users",
                                                     "ownership_to_root_user"]
    assert shown["text_in_rows"][0][0] == "Set 444 Permission (-R)"
    assert (shown["rows"], shown["height"], shown["width"], shown["width_offset"]) == (6, 70, "auto", 200)
    fm.host.press("cancel")
    assert mode(fm.left / "a") == 0o644


@pytest.mark.parametrize("key, bits, which", [("444", 0o444, 2), ("755", 0o755, 3), ("777", 0o777, 4), ("644", 0o644, 1)])
def test_mode_of_a_hostile_file_only(fm, tree, hostile, key, bits, which):
    names = {n: "x" for n in hostile}
    tree(fm.left, names)
    for n in hostile:
        os.chmod(fm.left / n, 0o600)
    fm.screen.doRefresh()
    target = hostile[which]                  # "$(touch PWNED).txt", "semi;colon ...", "-rf ...", quotes
    fm.select(target)
    run_key(fm, key)
    assert fm.screen.fajl_ili_folder == str(fm.left / target)
    assert mode(fm.left / target) == bits
    assert all(mode(fm.left / n) == 0o600 for n in hostile if n != target)
    assert not os.path.exists(fm.left / "PWNED") and not os.path.exists("PWNED") and fm.box.history == []


def test_folder_is_changed_recursively(fm, tree):
    tree(fm.left, {"d;x/e/f.txt": "x"})
    fm.screen.doRefresh()
    fm.select(str(fm.left / "d;x") + "/")
    run_key(fm, "755")
    assert {mode(p) for p in [fm.left / "d;x", fm.left / "d;x/e", fm.left / "d;x/e/f.txt"]} == {0o755}


def test_ownership(fm, tree):
    tree(fm.left, {"it's/f": "x"})
    os.chmod(fm.left / "it's/f", 0o640)
    fm.screen.doRefresh()
    folder = fm.left / "it's"
    fm.select(str(folder) + "/")
    run_key(fm, "ownership_to_all_users")
    st = os.lstat(folder / "f")
    assert (st.st_uid, st.st_gid, mode(folder / "f")) == (65534, 65534, 0o777)
    os.chmod(folder / "f", 0o640)
    run_key(fm, "ownership_to_root_user")
    st = os.lstat(folder / "f")
    # Root ownership changes the owner only: the tree is not made writable for everybody.
    assert (st.st_uid, st.st_gid, mode(folder / "f")) == (0, 0, 0o640)


def write_remotes(fm, text):
    path = fm.main._RCLONE_CONFIG
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


@pytest.mark.parametrize("folder, refused", [
    ("Docs/sub", True),          # a folder named like the remote
    ("MyDocs/sub", False),       # the name only inside a longer folder name
    ("docs/sub", False),         # another letter case
    ("sub/Docs", True),
])
def test_remote_paths_are_refused_by_folder_name(fm, tree, folder, refused):
    write_remotes(fm, "[Docs]\ntype = webdav\nurl = https://x/50%\n\n[Other]\ntype = sftp\n")
    tree(fm.left, {folder + "/f": "x"})
    os.chmod(fm.left / folder / "f", 0o600)
    fm.cd("left", fm.left / folder)
    fm.select("f")
    run_key(fm, "777")
    if refused:
        assert [b["message"] for b in fm.boxes()] == ["Command not allowed on remote machine."]
        assert mode(fm.left / folder / "f") == 0o600
    else:
        assert fm.boxes() == [] and mode(fm.left / folder / "f") == 0o777


def test_file_named_like_a_remote_is_no_remote_folder(fm, tree):
    write_remotes(fm, "[Docs]\ntype = webdav\n")
    tree(fm.left, {"Docs": "x"})
    fm.screen.doRefresh()
    fm.select("Docs")
    run_key(fm, "444")
    assert fm.boxes() == [] and mode(fm.left / "Docs") == 0o444


def test_unparsable_remotes_file_refuses_with_an_error_box(fm, tree):
    write_remotes(fm, "garbage without section\n")
    tree(fm.left, {"f": "x"})
    fm.screen.doRefresh()
    fm.select("f")
    # The menu key itself refuses such a file; the sub-menu was opened before it broke.
    fm.screen.ZELdialogPopUpMenuStart(rows=1, text_in_rows=[("Set 777 Permission (-R)", "777")])
    fm.choose("777")
    assert fm.last_box["title"] == "Error" and fm.last_box["message"].startswith("The remotes file can't be read.")
    assert mode(fm.left / "f") == 0o644
