"""The text viewer and line editor: loading in the detected encoding with universal line ends,
its keys, line editing, the save question, the backup and the safe rewrite."""
import os
import stat

import pytest

from support.files import Victim

CZECH = "Příliš žluťoučký kůň úpěl ďábelské ódy. Zažółć gęślą jaźń. Čćžšđ i Đurđa žive u Zagrebu."
RUSSIAN = "Съешь же ещё этих мягких французских булок, да выпей чаю. Широкая электрификация губерний."
FRENCH = "Le coeur déçu mais l'âme plutôt naïve, Louis rêva de crapaüter en canoë au delà des îles."

# (encoding used to write the file, leading mark, text of each line)
ENCODINGS = [
    ("utf-8", b"", [CZECH, RUSSIAN, "plain"]),
    ("utf-8", b"\xef\xbb\xbf", [CZECH, "second", "third"]),
    ("cp1250", b"", [CZECH, CZECH.upper(), CZECH.lower()]),
    ("cp1251", b"", [RUSSIAN, RUSSIAN.upper(), RUSSIAN.lower()]),
    ("latin-1", b"", [FRENCH, FRENCH.upper(), FRENCH.lower()]),
    ("utf-16-le", b"\xff\xfe", [CZECH, RUSSIAN, "third"]),
    ("utf-16-be", b"\xfe\xff", [RUSSIAN, CZECH, "third"]),
    ("utf-32-le", b"\xff\xfe\x00\x00", [CZECH, RUSSIAN, "third"]),
    ("utf-32-be", b"\x00\x00\xfe\xff", [RUSSIAN, CZECH, "third"]),
]
LINE_ENDS = {"LF": "\n", "CRLF": "\r\n", "CR": "\r"}


def encoded(encoding, bom, lines, end="\n", last_end=True):
    text = end.join(lines) + (end if last_end else "")
    return bom + text.encode(encoding)


def open_viewer(host, fm, path):
    viewer = host.open(fm.ZELPreviewTextFile, str(path))
    assert host.current is viewer
    return viewer


def type_on_keyboard(host, text):
    from Screens.VirtualKeyBoard import VirtualKeyBoard
    kb = host.current
    assert isinstance(kb, VirtualKeyBoard)
    if text is None:
        host.keys("cancel")
    else:
        kb.setText(text)
        host.keys("ok")


def select_line(viewer, index):
    viewer["list"].moveToIndex(index)
    assert viewer["list"].getSelectionIndex() == index


def answer_save_question(host, viewer, yes=True):
    box = viewer.cacheDialog
    assert box.Shown and box.history[-1]["YesNo"]
    if not yes:
        host.keys("right")
    host.keys("ok")


def delete_first_line_and_save(host, fm, path):
    """Opens the viewer on `path`, deletes the first line and answers "Yes" to the save question;
    returns the viewer."""
    viewer = open_viewer(host, fm, path)
    host.keys("red")
    host.keys("cancel")
    answer_save_question(host, viewer)
    return viewer


@pytest.mark.parametrize("encoding, bom, lines", ENCODINGS, ids=lambda v: v if isinstance(v, str) else None)
@pytest.mark.parametrize("ending", list(LINE_ENDS))
def test_loads_each_encoding_and_line_end(host, fm, tmp_path, encoding, bom, lines, ending):
    path = tmp_path / "sample.txt"
    path.write_bytes(encoded(encoding, bom, lines, LINE_ENDS[ending], last_end=ending != "CR"))
    viewer = open_viewer(host, fm, path)
    assert viewer.list == [l + "\n" for l in lines]
    assert viewer.samoFileName == "sample.txt"
    assert viewer.getTitle() == "sample.txt"
    assert viewer.IsChanged is False
    assert host.texts(viewer)["list"] == lines[0] + "\n"


@pytest.mark.parametrize("encoding, bom, lines", ENCODINGS, ids=lambda v: v if isinstance(v, str) else None)
def test_edit_and_save_changes_only_the_line_and_keeps_the_encoding(host, fm, fmconfig, tmp_path, encoding, bom, lines):
    fmconfig.makeBackupFileOnEdit.value = True
    path = tmp_path / "edit me.txt"
    original = encoded(encoding, bom, lines, "\r\n", last_end=False)
    path.write_bytes(original)
    os.chmod(path, 0o640)
    viewer = open_viewer(host, fm, path)
    select_line(viewer, 1)
    host.keys("green")
    assert host.current["prompt"].getText() == "Edit Line"
    assert host.current.getText() == lines[1]
    type_on_keyboard(host, "новая línea")
    assert viewer.IsChanged is True
    host.keys("cancel")
    assert viewer.cacheDialog.history[-1]["title"] == "Confirm Save"
    assert viewer.cacheDialog.history[-1]["message"] == "Would you like to save edit me.txt?"
    answer_save_question(host, viewer, yes=True)
    expected_lines = [lines[0], "новая línea", lines[2]]
    try:
        expected = encoded(encoding, bom, expected_lines)
    except UnicodeEncodeError:  # the code page cannot hold the new line: UTF-8
        expected = encoded("utf-8", b"", expected_lines)
    assert path.read_bytes() == expected
    assert (tmp_path / "edit me.txt.bak").read_bytes() == original
    assert stat.S_IMODE(os.stat(path).st_mode) == 0o640
    assert host.current is not viewer
    assert sorted(os.listdir(tmp_path)) == ["edit me.txt", "edit me.txt.bak"]


def test_code_page_text_that_still_fits_stays_in_the_code_page(host, fm, fmconfig, tmp_path):
    fmconfig.makeBackupFileOnEdit.value = False
    path = tmp_path / "cp.txt"
    path.write_bytes(encoded("cp1251", b"", [RUSSIAN, RUSSIAN.lower()]))
    viewer = open_viewer(host, fm, path)
    host.keys("blue")
    type_on_keyboard(host, "Ещё строка")
    host.keys("cancel")
    answer_save_question(host, viewer)
    assert path.read_bytes() == encoded("cp1251", b"", [RUSSIAN, "Ещё строка", RUSSIAN.lower()])
    assert not (tmp_path / "cp.txt.bak").exists()


def test_empty_file_has_no_editing_and_closes_at_once(host, fm, tmp_path):
    path = tmp_path / "empty.txt"
    path.write_bytes(b"")
    viewer = open_viewer(host, fm, path)
    assert viewer.list == [] and viewer.getTitle() == "empty.txt"
    for key in ("ok", "green", "yellow", "blue", "red"):
        host.keys(key)
        assert host.current is viewer
    assert viewer.IsChanged is False
    host.keys("cancel")
    assert host.current is not viewer
    assert path.read_bytes() == b""


@pytest.mark.parametrize("name", ["missing.txt", "folder"])
def test_unreadable_file_shows_nothing_and_closes(host, fm, tmp_path, name):
    (tmp_path / "folder").mkdir()
    viewer = open_viewer(host, fm, tmp_path / name)
    assert viewer.list == []
    assert not hasattr(viewer, "samoFileName")
    assert viewer.cacheDialog.history == []
    host.keys("cancel")
    assert host.current is not viewer


def test_path_without_folder_is_its_own_title(host, fm, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "here.txt").write_text("x\n")
    viewer = open_viewer(host, fm, "here.txt")
    assert viewer.samoFileName == "here.txt" and viewer.list == ["x\n"]


def test_file_cut_off_while_decoding_is_shown_but_never_written(host, fm, tmp_path):
    path = tmp_path / "broken.txt"
    data = encoded("utf-16-le", b"\xff\xfe", ["line %05d" % i for i in range(3000)]) + b"\x41"
    path.write_bytes(data)
    viewer = open_viewer(host, fm, path)
    assert viewer.list[-1] == "line 02999\n"   # read up to the odd last byte
    assert not hasattr(viewer, "samoFileName")
    for key in ("ok", "green", "yellow", "blue", "red"):
        host.keys(key)
        assert host.current is viewer
    host.keys("cancel")
    assert host.current is not viewer
    assert path.read_bytes() == data


# ------------------------------------------------------------------------------- line editing

@pytest.mark.parametrize("key, index, typed, expected", [
    ("yellow", 0, "new", ["new", "a", "b", "c"]),        # before the first line
    ("yellow", 2, "new", ["a", "b", "new", "c"]),
    ("blue", 2, "new", ["a", "b", "c", "new"]),          # after the last line
    ("blue", 0, "new", ["a", "new", "b", "c"]),
    ("green", 1, "B!", ["a", "B!", "c"]),
    ("ok", 0, "A", ["A", "b", "c"]),
])
def test_line_operations(host, fm, tmp_path, key, index, typed, expected):
    path = tmp_path / "abc.txt"
    path.write_bytes(b"a\nb\nc")
    viewer = open_viewer(host, fm, path)
    select_line(viewer, index)
    host.keys(key)
    type_on_keyboard(host, typed)
    assert viewer.list == [l + "\n" for l in expected]
    assert viewer.IsChanged is True
    assert host.current is viewer


@pytest.mark.parametrize("key, typed", [("green", "b"), ("green", ""), ("green", None),
                                        ("yellow", ""), ("yellow", None), ("blue", None)])
def test_unchanged_empty_or_left_keyboard_changes_nothing(host, fm, tmp_path, key, typed):
    path = tmp_path / "abc.txt"
    path.write_bytes(b"a\nb\nc\n")
    viewer = open_viewer(host, fm, path)
    select_line(viewer, 1)
    host.keys(key)
    type_on_keyboard(host, typed)
    assert viewer.list == ["a\n", "b\n", "c\n"] and viewer.IsChanged is False
    host.keys("cancel")
    assert host.current is not viewer
    assert path.read_bytes() == b"a\nb\nc\n"


def test_deleting_every_line_then_saving_writes_an_empty_file(host, fm, fmconfig, tmp_path):
    fmconfig.makeBackupFileOnEdit.value = False
    path = tmp_path / "one.txt"
    path.write_bytes(b"only line\r\n")
    viewer = open_viewer(host, fm, path)
    host.keys("red")
    assert viewer.list == [] and viewer.IsChanged is True
    host.keys("red", "green", "yellow")
    assert host.current is viewer
    host.keys("cancel")
    answer_save_question(host, viewer)
    assert path.read_bytes() == b""


# ------------------------------------------------------------------------ save question, backup

def test_no_closes_without_writing_and_exit_on_the_question_returns(host, fm, tmp_path):
    path = tmp_path / "abc.txt"
    path.write_bytes(b"a\nb\n")
    viewer = open_viewer(host, fm, path)
    host.keys("red")
    host.keys("cancel")
    assert viewer.cacheDialog.Shown
    host.keys("cancel")                     # exit on the question: back to the lines
    assert not viewer.cacheDialog.Shown and host.current is viewer
    host.keys("green")                      # the editing keys work again
    type_on_keyboard(host, None)
    host.keys("cancel")                     # asks again
    assert viewer.cacheDialog.Shown
    answer_save_question(host, viewer, yes=False)
    assert host.current is not viewer
    assert path.read_bytes() == b"a\nb\n"
    assert not (tmp_path / "abc.txt.bak").exists()


def test_answer_is_compared_in_lower_case(host, fm, fmconfig, tmp_path):
    fmconfig.makeBackupFileOnEdit.value = False
    path = tmp_path / "abc.txt"
    path.write_bytes(b"a\nb\n")
    viewer = open_viewer(host, fm, path)
    host.keys("red")
    host.keys("cancel")
    viewer.cacheDialog.response = lambda: "YES"
    host.keys("ok")
    assert path.read_bytes() == b"b\n"


def test_shell_characters_in_the_name_give_the_backup_its_right_name(host, fm, fmconfig, tmp_path):
    fmconfig.makeBackupFileOnEdit.value = True
    name = "it's $(touch pwned) `id` ; a b.txt"
    path = tmp_path / name
    path.write_bytes(b"one\ntwo\n")
    delete_first_line_and_save(host, fm, path)
    assert path.read_bytes() == b"two\n"
    assert (tmp_path / (name + ".bak")).read_bytes() == b"one\ntwo\n"
    assert sorted(os.listdir(tmp_path)) == sorted([name, name + ".bak"])


def test_file_deleted_while_open_is_created_from_the_lines(host, fm, fmconfig, tmp_path):
    fmconfig.makeBackupFileOnEdit.value = True
    path = tmp_path / "gone.txt"
    path.write_bytes(b"x\ny\n")
    viewer = open_viewer(host, fm, path)
    host.keys("red")
    path.unlink()
    host.keys("cancel")
    answer_save_question(host, viewer)
    assert path.read_bytes() == b"y\n"
    assert not (tmp_path / "gone.txt.bak").exists()
    umask = os.umask(0)
    os.umask(umask)
    assert stat.S_IMODE(os.stat(path).st_mode) == 0o666 & ~umask


def test_symbolic_link_keeps_pointing_at_the_saved_file(host, fm, fmconfig, tmp_path):
    fmconfig.makeBackupFileOnEdit.value = False
    target = tmp_path / "real.txt"
    target.write_bytes(b"1\n2\n")
    link = tmp_path / "link.txt"
    link.symlink_to(target)
    delete_first_line_and_save(host, fm, link)
    assert link.is_symlink() and target.read_bytes() == b"2\n"


def test_file_with_a_name_as_long_as_names_may_be_is_saved(host, fm, fmconfig, tmp_path):
    fmconfig.makeBackupFileOnEdit.value = False
    path = tmp_path / ("n" * (os.pathconf(tmp_path, "PC_NAME_MAX") - 4) + ".txt")
    path.write_bytes(b"1\n2\n")
    viewer = open_viewer(host, fm, path)
    host.keys("red")
    host.keys("cancel")
    answer_save_question(host, viewer)
    assert path.read_bytes() == b"2\n" and os.listdir(tmp_path) == [path.name]
    assert host.current is not viewer


# ------------------------------------------------------------- failures on real file systems

# Edits line 2, saves (Yes), and prints: the state after the save, the state after OK on the
# error box, and the file's content with the folder's names, all inside the namespace.
FAILING_SAVE = """
import sys, os
import standin
standin.reset()
from Components.config import config
from Plugins.SystemPlugins.FileManagerZEL import main
config.plugins.filemanagerzel.makeBackupFileOnEdit.value = {backup}
session = standin.session
viewer = session.open(main.ZELPreviewTextFile, {path!r})
standin.run_pending()
viewer["list"].moveToIndex(1)
standin.press_keys("green")
session.current_dialog.setText({typed!r})
standin.press_keys("ok")
standin.press_keys("cancel")
standin.press_keys("ok")
box = viewer.cacheDialog
print("RESULT", repr((box.Shown, box.history[-1]["YesNo"], box.history[-1]["title"], box.history[-1]["ikona"],
            session.current_dialog is viewer, viewer.list, viewer.IsChanged)))
standin.press_keys("ok")
print("RESULT", repr((session.current_dialog is viewer, box.Shown)))
backup = {path!r} + ".bak"
print("RESULT", repr((open({path!r}, "rb").read(), sorted(os.listdir(os.path.dirname({path!r}))),
                      open(backup, "rb").read() if os.path.exists(backup) else None)))
"""


def run_failing_save(run_mounted, setup, path, backup, typed):
    code = FAILING_SAVE.format(backup=backup, path=str(path), typed=typed)
    r = run_mounted(setup, code)
    assert r.returncode == 0, r.stdout + r.stderr
    results = [eval(line[len("RESULT "):]) for line in r.stdout.splitlines() if line.startswith("RESULT ")]
    after_save, after_ok, on_disk = results
    shown, yes_no, title, icon, still_open, lines, changed = after_save
    assert (shown, yes_no, title, icon, still_open) == (True, False, "Error", "error", True)
    assert lines[1] == typed + "\n" and changed is True
    assert after_ok == (True, False)        # OK on the error returns to the edited lines
    return on_disk


def test_failed_backup_in_a_read_only_folder_leaves_the_file_and_the_viewer(run_mounted, tmp_path):
    folder = tmp_path / "ro"
    folder.mkdir()
    (folder / "conf.txt").write_bytes(b"k=1\nv=2\n")
    setup = "mount --bind {f} {f} && mount -o remount,bind,ro {f}".format(f=folder)
    content, names, _ = run_failing_save(run_mounted, setup, folder / "conf.txt", True, "v=3")
    assert content == b"k=1\nv=2\n" and names == ["conf.txt"]


@pytest.mark.parametrize("backup", [False, True])
def test_failed_save_on_a_full_file_system_keeps_the_file_whole(run_mounted, tmp_path, backup):
    folder = tmp_path / "full"
    folder.mkdir()
    setup = """
    mount -t tmpfs -o size=64k tmpfs {f}
    printf 'k=1\\nv=2\\n' > {f}/conf.txt
    dd if=/dev/zero of={f}/filler bs=4k count=100 2>/dev/null || true
    """.format(f=folder)
    content, names, backup_content = run_failing_save(run_mounted, setup, folder / "conf.txt", backup,
                                                      "v=" + "9" * 20000)
    assert content == b"k=1\nv=2\n"
    # No temporary file stays, and no backup that found no room either.
    assert names == ["conf.txt", "filler"] and backup_content is None


def test_backup_that_runs_out_of_room_keeps_the_old_backup_and_stops_the_save(run_mounted, tmp_path):
    folder = tmp_path / "full"
    folder.mkdir()
    original = b"k=1\nv=" + b"2" * 12000 + b"\n"        # three pages: more than the old backup frees
    setup = """
    mount -t tmpfs -o size=64k tmpfs {f}
    printf 'old backup\\n' > {f}/conf.txt.bak
    {{ printf 'k=1\\nv='; head -c 12000 /dev/zero | tr '\\0' 2; printf '\\n'; }} > {f}/conf.txt
    dd if=/dev/zero of={f}/filler bs=4k count=100 2>/dev/null || true
    """.format(f=folder)
    content, names, backup_content = run_failing_save(run_mounted, setup, folder / "conf.txt", True, "v=3")
    assert content == original and backup_content == b"old backup\n"
    assert names == ["conf.txt", "conf.txt.bak", "filler"]


def test_backup_replaces_a_link_planted_at_its_name(host, fm, fmconfig, tmp_path):
    fmconfig.makeBackupFileOnEdit.value = True
    victim = Victim(tmp_path)
    path = tmp_path / "notes.txt"
    path.write_bytes(b"one\ntwo\n")
    path.chmod(0o640)
    backup = tmp_path / "notes.txt.bak"
    victim.plant_link(backup)
    viewer = delete_first_line_and_save(host, fm, path)
    assert host.current is not viewer and path.read_bytes() == b"two\n"
    assert victim.untouched()
    # The backup is a file of its own, as readable as the file it copies.
    assert not backup.is_symlink() and backup.read_bytes() == b"one\ntwo\n"
    assert stat.S_IMODE(backup.stat().st_mode) == 0o640
    assert sorted(os.listdir(tmp_path)) == ["notes.txt", "notes.txt.bak", "victim"]


def test_failed_edit_is_reported_and_ok_returns_to_the_lines(host, fm, tmp_path, capsys):
    path = tmp_path / "abc.txt"
    path.write_bytes(b"a\nb\n")
    viewer = open_viewer(host, fm, path)
    host.keys("green")
    viewer.lineNumber = 7                   # the line has gone meanwhile
    type_on_keyboard(host, "new")
    box = viewer.cacheDialog
    assert box.Shown and not box.history[-1]["YesNo"]
    assert (box.history[-1]["title"], box.history[-1]["ikona"]) == ("Error", "error")
    assert "FileManagerZEL --main--ZELPreviewTextFile--editLineReturn: pop index out of range" in capsys.readouterr().out
    host.keys("ok")
    assert not box.Shown and host.current is viewer
    assert path.read_bytes() == b"a\nb\n"
    assert viewer.IsChanged is True         # exit asks whether to save
    host.keys("cancel")
    assert box.Shown and box.history[-1]["YesNo"]


def test_yes_after_leaving_a_save_error_with_exit_saves(host, fm, fmconfig, tmp_path):
    fmconfig.makeBackupFileOnEdit.value = False
    folder = tmp_path / "sub"
    folder.mkdir()
    path = folder / "abc.txt"
    path.write_bytes(b"a\nb\n")
    viewer = open_viewer(host, fm, path)
    host.keys("red")
    path.unlink()
    folder.rmdir()                          # the folder has gone: the rewrite fails
    host.keys("cancel")
    answer_save_question(host, viewer)
    box = viewer.cacheDialog
    assert box.Shown and not box.history[-1]["YesNo"] and host.current is viewer
    host.keys("cancel")                     # exit on the error box: back to the lines
    assert not box.Shown
    folder.mkdir()
    host.keys("cancel")
    answer_save_question(host, viewer)      # this Yes writes the file
    assert path.read_bytes() == b"b\n"
    assert host.current is not viewer
