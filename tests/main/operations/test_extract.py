"""Archive extraction in the host's console with real unzip, tar and 7za."""
import os
import subprocess
import tarfile
import tempfile
import zipfile

import pytest


def make_archive(path, kind, member, content):
    src = path.parent / ("src-" + path.name)
    src.mkdir()
    (src / member).write_text(content)
    if kind == "zip":
        with zipfile.ZipFile(path, "w") as z:
            z.write(src / member, member)
    elif kind == "tar":
        with tarfile.open(path, "w:gz") as t:
            t.add(src / member, member)
    else:
        subprocess.run(["7za", "a", "-bd", str(path), member], cwd=src, check=True, capture_output=True)


def finish_console(fm):
    """Waits until the console has run; a console left open after a failure is closed."""
    from Screens.Console import Console
    fm.host.run_until(lambda: not isinstance(fm.host.current, Console) or fm.host.current.finished, timeout=15)
    if isinstance(fm.host.current, Console):
        fm.host.press("cancel")
        fm.host.run_until(lambda: not isinstance(fm.host.current, Console), timeout=5)


@pytest.mark.parametrize("kind, archive_name, key", [
    ("zip", "$(touch PWNED) it's.ZIP", "kompresija_extract_to_source_folder"),
    ("tar", "semi;colon -x.tar.gz", "kompresija_extract_to_target_folder"),
    ("7z", "čžš -o blank.7z", "kompresija_extract_to_target_folder"),
])
def test_extract_hostile_archive(fm, kind, archive_name, key):
    source = fm.left / "src; it's $(x)"
    source.mkdir()
    make_archive(source / archive_name, kind, "inner file.txt", "data")
    fm.cd("left", source)
    if key.endswith("source_folder"):
        target, pane = source, "left"
    else:
        target, pane = fm.right / "dst -C 'q'", "right"
        target.mkdir()
        fm.cd("right", target)
    fm.select(archive_name)
    fm.screen.ZELdialogPopUpMenuStart(rows=1, text_in_rows=[("x", key)])
    fm.choose(key)
    finish_console(fm)
    assert (target / "inner file.txt").read_text() == "data"
    box = fm.last_box
    assert (box["title"], box["message"], box["ikona"]) == ("Information", "Finished", "information")
    assert any(r[0][0] == "inner file.txt" for r in fm.screen["list_" + pane].list)   # refreshed
    assert not list(fm.left.parent.rglob("PWNED")) and not os.path.exists("PWNED")


def test_failed_extraction_names_the_archive(fm, tmp_path, monkeypatch):
    # The exit-status file goes to a temporary folder of this test's own, so that what is left
    # there is this extraction's alone, whatever else runs beside the suite.
    private_temp = tmp_path / "temp"
    private_temp.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(private_temp))
    broken = fm.left / "broken archive.zip"
    broken.write_bytes(b"this is no zip")
    fm.screen.doRefresh()
    fm.select("broken archive.zip")
    fm.screen.extract(str(broken), str(fm.right) + "/")
    finish_console(fm)
    box = fm.last_box
    assert box["title"] == "Error" and box["message"] == "Extraction failed: " + str(broken)
    assert list(private_temp.iterdir()) == []


@pytest.mark.parametrize("name", ["package.ipk", "notes.unknown", "noextension"])
def test_no_console_for_other_files(fm, name):
    (fm.left / name).write_text("x")
    fm.screen.extract(str(fm.left / name), str(fm.right) + "/")
    fm.host.run_pending()
    assert fm.host.current is fm.screen and fm.boxes() == []


def test_target_pane_on_device_list_does_nothing(fm):
    make_archive(fm.left / "a.zip", "zip", "m.txt", "x")
    fm.screen.doRefresh()
    fm.cd("right", None)
    fm.select("a.zip")
    fm.screen.ZELdialogPopUpMenuStart(rows=1, text_in_rows=[("x", "kompresija_extract_to_target_folder")])
    fm.choose("kompresija_extract_to_target_folder")
    assert fm.host.current is fm.screen and fm.boxes() == []


def test_tmp_and_root_targets(fm, monkeypatch):
    make_archive(fm.left / "a.zip", "zip", "m.txt", "x")
    fm.screen.doRefresh()
    fm.select("a.zip")
    calls = []
    monkeypatch.setattr(fm.screen, "extract", lambda f, t: calls.append((f, t)), raising=False)
    for key in ("kompresija_extract_to_tmp_folder", "kompresija_extract_to_root_folder"):
        fm.screen.ZELdialogPopUpMenuStart(rows=1, text_in_rows=[("x", key)])
        fm.choose(key)
    assert calls == [(str(fm.left / "a.zip"), "/tmp/"), (str(fm.left / "a.zip"), "/")]
