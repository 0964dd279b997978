"""ZELmain.doRefresh, the refresh waiter newRefresh and the folder-size worker calculateSize,
driven through the menu and the message box as the user does, with real du and real folders."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

import pytest

from support.programs import fake_program
from support.recorders import HeldThreads


def rows(fm, pane):
    return [r[0][0] for r in fm.screen["list_" + pane].list]


def watch_refreshes(fm):
    """Records (what, loop time) for the pane refreshes and the marquee start."""
    seen = []
    for pane in ("left", "right"):
        widget = fm.screen["list_" + pane]
        original = widget.refresh

        def refresh(*a, _pane=pane, _orig=original, **k):
            seen.append((_pane, time.monotonic()))
            return _orig(*a, **k)
        widget.refresh = refresh
    animate = fm.screen.start_animate

    def start_animate(text):
        seen.append((("start_animate", text), time.monotonic()))
        return animate(text)
    fm.screen.start_animate = start_animate
    return seen


# ------------------------------------------------------------------------------- doRefresh

def test_do_refresh_rereads_both_panes_right_first(fm, tree):
    tree(fm.left, {"new-left.txt": "x"})
    tree(fm.right, {"new-right/": None})
    seen = watch_refreshes(fm)
    fm.screen.doRefresh()
    assert [w for w, _ in seen] == ["right", "left"]
    assert "new-left.txt" in rows(fm, "left")
    assert str(fm.right / "new-right") + "/" in rows(fm, "right")
    os.remove(fm.left / "new-left.txt")
    fm.screen.doRefresh()
    assert "new-left.txt" not in rows(fm, "left")


# ------------------------------------------------------------------------------ newRefresh

def copy_and_time_the_refresh(fm, ticker, delay):
    (fm.left / "payload.bin").write_bytes(b"x" * 1000)
    fm.screen.doRefresh()
    fm.select("payload.bin")
    ticker.DELAY = delay
    fm.pick("copy")
    seen = watch_refreshes(fm)
    start = time.monotonic()
    fm.answer(yes=True)
    fm.host.run_until(lambda: len(seen) >= 3, timeout=8)
    fm.host.run(0.2)
    return [(what, at - start) for what, at in seen]


def test_waiter_refreshes_after_its_first_second_when_the_transfer_is_quick(fm, ticker):
    seen = copy_and_time_the_refresh(fm, ticker, delay=0)
    assert [w for w, _ in seen] == ["right", "left", ("start_animate", "payload.bin")]
    assert 0.95 <= seen[0][1] <= 1.35
    assert "payload.bin" in rows(fm, "right")


def test_waiter_tests_the_busy_flag_on_a_half_second_grid(fm, ticker):
    # A transfer of 1.2 s: busy at the test one second after the start, idle at 1.5 s.
    seen = copy_and_time_the_refresh(fm, ticker, delay=1.2)
    assert [w for w, _ in seen] == ["right", "left", ("start_animate", "payload.bin")]
    assert 1.45 <= seen[0][1] <= 1.85, seen
    assert "payload.bin" in rows(fm, "right")


# --------------------------------------------------------------------------- calculateSize

def measure(fm, path):
    """Selects `path` in the left pane, picks "Calculate Size" and waits for the result box."""
    fm.select(path)
    before = len(fm.box.history)
    fm.pick("calculate_folder_size")
    assert fm.box.history[before]["title"] == "Calculating"
    fm.host.run_until(lambda: len(fm.box.history) > before + 1, timeout=10)
    fm.host.run_pending()
    assert len(fm.box.history) == before + 2
    return fm.box.history[-1]


def du_field(path):
    return subprocess.run(["du", "-sh", str(path)], capture_output=True, text=True).stdout.split()[0]


def size_text(field):
    for unit in "KMGT":
        field = field.replace(unit, " %sB" % unit)
    return field


def test_folder_size_with_real_du(fm, tree):
    tree(fm.left, {"data/a.bin": b"a" * 300000, "data/sub/b.bin": b"b" * 2000000})
    fm.screen.doRefresh()
    box = measure(fm, str(fm.left / "data") + "/")
    expected = size_text(du_field(fm.left / "data"))
    assert box == {"duration": -1, "title": "Finished", "message": "The size is: " + expected,
                   "ikona": "information", "red": False, "YesNo": False}
    assert " MB" in expected
    # The wait box was replaced: the result box holds the keys until it is dismissed.
    assert fm.box.Shown
    assert fm.screen["dialogactions"].enabled and not fm.screen["actions"].enabled
    fm.host.press("cancel")
    assert not fm.box.Shown and fm.screen["actions"].enabled


@pytest.mark.parametrize("folder", ["with blank", "it's \"quoted\"", "$(touch PWNED)", "a;b && echo PWNED",
                                    "-rf dash", "čćžšđ"])
def test_folder_size_of_hostile_names_measures_the_right_folder(fm, tree, folder):
    if True:
        tree(fm.left, {folder + "/f.bin": b"z" * 50000})
        fm.screen.doRefresh()
        box = measure(fm, str(fm.left / folder) + "/")
        assert box["title"] == "Finished"
        assert box["message"] == "The size is: " + size_text(du_field(fm.left / folder))
    assert not list(fm.left.glob("PWNED*")) and not os.path.exists("PWNED")


@pytest.fixture
def fake_du(tmp_path, monkeypatch):
    """fake_du(out, err="", status=0, delay=0): a `du` first on PATH printing `out` and `err`
    after `delay` seconds."""

    def make(out, err="", status=0, delay=0):
        fake_program(monkeypatch, tmp_path / "fake-bin", "du", out, err, status, delay)

    return make


@pytest.mark.parametrize("field, shown", [
    ("4.0K", "4.0 KB"),
    ("1.5G", "1.5 GB"),
    ("512", "512"),          # below a kilobyte du prints a bare number
    ("7.3M", "7.3 MB"),
    ("2.0T", "2.0 TB"),
    ("1.0P", "1.0P"),        # a unit the mapping does not name is shown as du printed it
])
def test_size_text_of_du_fields(fm, tree, fake_du, field, shown):
    tree(fm.left, {"d/": None})
    fm.screen.doRefresh()
    fake_du("%s\t%s\n" % (field, fm.left / "d"))
    box = measure(fm, str(fm.left / "d") + "/")
    assert (box["title"], box["message"]) == ("Finished", "The size is: " + shown)


def test_failing_du_closes_the_wait_box_and_shows_what_du_said(fm, tree):
    tree(fm.left, {"gone/": None})
    fm.screen.doRefresh()
    folder = str(fm.left / "gone") + "/"
    fm.select(folder)
    os.rmdir(fm.left / "gone")          # removed after it was listed
    box = measure(fm, folder)
    assert box["title"] == "Error" and box["ikona"] == "error" and not box["YesNo"]
    assert box["message"].startswith("du: cannot access")
    assert "No such file or directory" in box["message"]
    assert fm.box.Shown and fm.screen["dialogactions"].enabled


def test_size_printed_despite_an_unreadable_subfolder_is_shown(fm, tree, fake_du):
    tree(fm.left, {"mixed/": None})
    fm.screen.doRefresh()
    fake_du("12K\t%s\n" % (fm.left / "mixed"),
            "du: cannot read directory '%s/locked': Permission denied\n" % (fm.left / "mixed"), status=1)
    box = measure(fm, str(fm.left / "mixed") + "/")
    assert box["title"] == "Finished" and box["ikona"] == "information"
    assert box["message"] == ("The size is: 12 KB\n"
                              "du: cannot read directory '%s/locked': Permission denied" % (fm.left / "mixed"))


def test_only_the_first_complaint_stands_under_a_size(fm, tree, fake_du):
    tree(fm.left, {"two/": None})
    fm.screen.doRefresh()
    fake_du("8.0K\t%s\n" % (fm.left / "two"),
            "du: cannot read directory 'two/a': Permission denied\n"
            "du: cannot read directory 'two/b': Permission denied\n", status=1)
    box = measure(fm, str(fm.left / "two") + "/")
    assert box["message"] == "The size is: 8.0 KB\ndu: cannot read directory 'two/a': Permission denied"


def test_long_du_complaint_is_cut_to_its_first_lines(fm, tree, fake_du):
    tree(fm.left, {"many/": None})
    fm.screen.doRefresh()
    fake_du("", "".join("du: cannot read entry %d\n" % i for i in range(200)), status=1)
    box = measure(fm, str(fm.left / "many") + "/")
    assert box["title"] == "Error"
    assert box["message"].splitlines() == ["du: cannot read entry %d" % i for i in range(5)]


@pytest.fixture
def shared_folder():
    """A folder that an unprivileged user can reach (the test's own folders are root's)."""
    base = tempfile.mkdtemp(prefix="fm-size-")
    os.chmod(base, 0o755)
    yield pathlib.Path(base)
    for dirpath, dirnames, _ in os.walk(base):
        for d in dirnames:
            os.chmod(os.path.join(dirpath, d), 0o755)
    shutil.rmtree(base)


def test_unreadable_subfolder_with_real_du(fm, shared_folder, tmp_path, monkeypatch):
    # Root reads every folder, so the real du runs as "nobody", for whom one subfolder is locked.
    mixed = shared_folder / "mixed"
    (mixed / "locked").mkdir(parents=True)
    (mixed / "open.bin").write_bytes(b"o" * 100000)
    (mixed / "locked").chmod(0)
    bin_dir = tmp_path / "unprivileged-bin"
    bin_dir.mkdir()
    (bin_dir / "du").write_text('#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups env PATH=/usr/bin:/bin du "$@"\n')
    (bin_dir / "du").chmod(0o755)
    monkeypatch.setenv("PATH", "%s:%s" % (bin_dir, os.environ["PATH"]))
    fm.cd("left", str(shared_folder) + "/")
    box = measure(fm, str(mixed) + "/")
    assert box["title"] == "Finished"
    first, second = box["message"].split("\n")
    assert first.startswith("The size is: ") and first.endswith(" KB")
    assert second == "du: cannot read directory '%s/locked': Permission denied" % mixed


def test_closing_the_file_manager_before_the_waiter_ends_is_quiet(fm, ticker, capfd):
    (fm.left / "big.bin").write_bytes(b"x" * 1000)
    fm.screen.doRefresh()
    fm.select("big.bin")
    ticker.DELAY = 1.0
    fm.pick("copy")
    fm.answer(yes=True)
    fm.host.press("cancel")               # EXIT while the transfer runs
    fm.host.run_pending()
    assert fm.screen.__dict__ == {}
    fm.host.run(2.0)
    assert (fm.right / "big.bin").exists()
    out, err = capfd.readouterr()
    assert "Error" not in err, err


def test_closing_the_file_manager_while_du_runs_is_quiet(fm, tree, fake_du, capfd):
    tree(fm.left, {"slow/": None})
    fm.screen.doRefresh()
    fm.select(str(fm.left / "slow") + "/")
    fake_du("1.0K\t%s\n" % (fm.left / "slow"), delay=0.5)
    fm.pick("calculate_folder_size")
    fm.host.press("cancel")               # closes the "Calculating" box
    fm.host.press("cancel")               # closes the file manager
    fm.host.run_pending()
    assert fm.screen.__dict__ == {}
    fm.host.run(1.0)
    out, err = capfd.readouterr()
    assert "Error" not in err, err


def test_worker_that_starts_after_its_screen_closed_does_nothing(fm, tree, monkeypatch):
    tree(fm.left, {"d/f.bin": b"z" * 5000})
    fm.screen.doRefresh()
    fm.select(str(fm.left / "d") + "/")
    reported = []
    monkeypatch.setattr(sys, "unraisablehook", reported.append)
    held = HeldThreads()
    try:
        fm.pick("calculate_folder_size")
        assert len(held.threads) == 1
        fm.host.press("cancel")                   # the wait box
        fm.host.press("cancel")                   # the file manager
        fm.host.run_pending()
        assert not fm.screen.__dict__
    finally:
        held.release()
    fm.host.run(0.3)
    assert [str(r.exc_value) for r in reported] == []


def test_stand_in_file_list_puts_the_cursor_on_row_0_first(screen, tmp_path):
    """The host's FileList.changeDir, which the rename's cursor tests rely on: row 0, then the
    row of `select` where it is still there; refresh is changeDir on the selected path. A file
    manager that forgets to restore its cursor after a rename must see row 0, not the old row."""
    left = tmp_path / "left"
    for name in ("a.txt", "b.txt", "c.txt"):
        (left / name).write_text(name)
    folder = str(left) + "/"
    fl = screen["list_left"]
    fl.changeDir(folder)
    assert [row[0][0] for row in fl.list] == [str(tmp_path) + "/", "a.txt", "b.txt", "c.txt"]
    fl.moveToIndex(3)
    fl.changeDir(folder)
    assert fl.getSelectionIndex() == 0
    fl.changeDir(folder, select="b.txt")
    assert fl.getSelectionIndex() == 2
    fl.moveToIndex(3)
    fl.changeDir(folder, select="gone.txt")
    assert fl.getSelectionIndex() == 0
    fl.moveToIndex(3)
    fl.refresh()
    assert fl.getFilename() == "c.txt"
    (left / "c.txt").rename(left / "d.txt")
    fl.refresh()
    assert fl.getSelectionIndex() == 0
