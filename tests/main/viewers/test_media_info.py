"""The media-information screen: the real mediainfo on a WAV file made here, the wait text and
labels, the reports written next to the file, paging; and, with a stand-in program at the fixed
path (in a private mount namespace), the text replacement, failures, undecodable output, the
report folder of addresses and the masking of credentials in the console."""
import os
import pathlib
import re
import stat
import sys
import uuid
import wave

import pytest

from support.files import Victim
from support.loopback import LoopbackServer
from support.recorders import HeldThreads

WAIT = ("Getting detailed media info. This need a few seconds, depends on streams/containers/cpu, etc...\n"
        "Please be patient...")
REPORT_LABELS = {"key_red": "Exit", "key_green": "To .HTML", "key_yellow": "To .XML", "key_blue": "To .TXT"}

pytestmark = pytest.mark.skipif(not os.path.exists("/usr/bin/mediainfo"), reason="mediainfo is not installed")


def make_wav(path, seconds=1):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(44100)
        w.writeframes(b"\x01\x02\x03\x04" * 44100 * seconds)
    return str(path)


def labels(host, screen):
    t = host.texts(screen)
    return {k: t[k] for k in REPORT_LABELS}


def wait_for_report(host, screen):
    host.run_until(lambda: host.texts(screen)["key_green"] != "", timeout=30)


def test_shows_the_wait_text_then_the_report(host, fm, tmp_path):
    path = make_wav(tmp_path / "tone.wav")
    screen = fm.ZELMediaInfo(host.session, path)    # as constructed, before the layout
    assert host.texts(screen)["details"] == WAIT
    assert labels(host, screen) == {"key_red": "Exit", "key_green": "", "key_yellow": "", "key_blue": ""}
    screen = host.open(fm.ZELMediaInfo, path)
    wait_for_report(host, screen)
    details = host.texts(screen)["details"]
    assert "Wave" in details and "PCM" in details and "tone.wav" in details
    assert labels(host, screen) == REPORT_LABELS
    assert screen.t.daemon


@pytest.mark.parametrize("key, ending, marker", [
    ("green", ".MEDIAINFO.html", b"<html"),
    ("yellow", ".MEDIAINFO.xml", b"<?xml"),
    ("blue", ".MEDIAINFO.txt", b"PCM"),
])
def test_report_keys_write_the_report_next_to_the_file(host, fm, tmp_path, key, ending, marker):
    name = "it's a $HOME `x` song.wav"
    path = make_wav(tmp_path / name)
    screen = host.open(fm.ZELMediaInfo, path)
    wait_for_report(host, screen)
    host.keys(key)
    assert host.texts(screen)["details"] == WAIT
    assert labels(host, screen)["key_green"] == ""
    wait_for_report(host, screen)
    report = tmp_path / (name + ending)
    assert marker in report.read_bytes()[:4000]
    assert screen.putanja == str(tmp_path) and screen.file == name
    assert sorted(os.listdir(tmp_path)) == sorted([name, name + ending])


def test_red_and_cancel_close_and_a_late_result_is_dropped(host, fm, tmp_path):
    path = make_wav(tmp_path / "a.wav")
    screen = host.open(fm.ZELMediaInfo, path)
    worker = screen.t
    host.keys("red")
    assert host.current is not screen
    worker.join(30)
    host.run(0.1)                      # the hand-over of the ended run finds the screen gone


def test_up_and_down_page_the_details(host, fm, tmp_path):
    path = make_wav(tmp_path / "a.wav")
    screen = host.open(fm.ZELMediaInfo, path)
    wait_for_report(host, screen)
    details = screen["details"]
    details.setText("\n".join("line %d" % i for i in range(200)))
    page = details.page_lines()
    tops = []
    for key in ("down", "down", "up"):
        host.keys(key)
        tops.append(details.top_line)
    assert page > 0 and tops == [page, 2 * page, page]


# --------------------------------------------------------- a stand-in program at the fixed path

FAKE_MEDIAINFO = r"""#!/bin/sh
for a in "$@"; do printf '[%s]' "$a"; done >> "$MI_LOG"
echo >> "$MI_LOG"
case "$MI_MODE" in
  tabs) printf 'General\nFormat\t\t  : Wave\nKeep  \t: this\n' ;;
  latin1) printf 'Title : caf\351\n' ;;
  fail) printf 'cannot open \377 %s\n' "$1" >&2; exit 3 ;;
esac
"""

SCENARIOS = r"""
import os, sys
import standin
standin.reset()
from Plugins.SystemPlugins.FileManagerZEL import main
session = standin.session

def run(mode, path, key=None):
    os.environ["MI_MODE"] = mode
    screen = session.open(main.ZELMediaInfo, path)
    standin.run_until(lambda: screen["key_green"].getText() != "", timeout=20)
    if key:
        standin.press_keys(key)
        standin.run_until(lambda: screen["key_green"].getText() != "", timeout=20)
    text = screen["details"].getText()
    screen.close()
    standin.run_pending()
    return text

print("RESULT", repr(run("tabs", "/media/hdd/film.mkv")))
print("RESULT", repr(run("latin1", "/media/hdd/film.mkv")))
print("RESULT", repr(run("fail", "/media/hdd/film.mkv")))
print("RESULT", repr(run("tabs", "http://user:secret@host.invalid:8001/live/stream.ts", "green")))
print("RESULT", repr(run("tabs", "rtsp://cam/feed", "blue")))
print("RESULT", repr(run("tabs", "sftp://nas/share/a.mkv", "yellow")))
print("RESULT", repr(run("tabs", "/film.mkv", "green")))
print("RESULT", repr(run("fail", "ftp://bob:pw@ftp.invalid/dir/x.ts")))
"""


def test_program_output_failures_and_report_paths(run_isolated, tmp_path):
    fake = tmp_path / "mediainfo"
    fake.write_text(FAKE_MEDIAINFO)
    fake.chmod(fake.stat().st_mode | stat.S_IEXEC)
    log = tmp_path / "calls.log"
    # The root folder is a read-only medium (/tmp stays writable): no report can be made there.
    r = run_isolated(SCENARIOS, binds={"/usr/bin/mediainfo": str(fake)}, env={"MI_LOG": str(log)},
                     then=["mount --bind /tmp /tmp", "mount -o remount,bind,ro /"])
    assert r.returncode == 0, r.stdout + r.stderr
    results = [eval(line[len("RESULT "):]) for line in r.stdout.splitlines() if line.startswith("RESULT ")]
    tabs, latin1, failed, http, rtsp, sftp, root, ftp_failed = results
    assert tabs == "General\nFormat:: Wave\nKeep  \t: this\n"
    assert latin1 == "Title : caf\ufffd\n"              # undecodable output still shows
    assert failed == "cannot open \ufffd /media/hdd/film.mkv\n"
    calls = log.read_text().splitlines()
    assert calls[0] == "[/media/hdd/film.mkv]"
    # The program writes each report into a private temporary file beside the report's name.
    temp = r"\[--Logfile=/tmp/\.[0-9a-f]{12}\.tmp\]"
    assert re.fullmatch(re.escape("[http://user:secret@host.invalid:8001/live/stream.ts][--Output=HTML]") + temp,
                        calls[4])
    assert re.fullmatch(re.escape("[rtsp://cam/feed]") + temp, calls[6])
    # Where no report can be made, the program runs without one.
    assert calls[8] == "[sftp://nas/share/a.mkv][--Output=XML]"
    assert calls[10] == "[/film.mkv][--Output=HTML]"
    out = "\n".join(line for line in r.stdout.splitlines() if not line.startswith("RESULT "))
    assert " --main--ZELMediaInfo--report: [Errno 2] No such file or directory: " \
           "'sftp://nas/share/a.mkv.MEDIAINFO.xml'" in out
    assert " --main--ZELMediaInfo--report: [Errno 30] Read-only file system: '//film.mkv.MEDIAINFO.html'" in out
    assert "Error: failed to execute command: /usr/bin/mediainfo /media/hdd/film.mkv" in out
    assert "Error: failed to execute command: /usr/bin/mediainfo ftp://***@ftp.invalid/dir/x.ts" in out
    assert "b'cannot open \\xff ftp://***@ftp.invalid/dir/x.ts\\n'" in out   # the raw error output
    assert "bob" not in out and ":pw@" not in out


def test_runs_that_start_after_the_screen_closed_do_nothing(host, fm, tmp_path, monkeypatch):
    path = make_wav(tmp_path / "a.wav")
    reported = []
    monkeypatch.setattr(sys, "unraisablehook", reported.append)
    held = HeldThreads()
    try:
        screen = host.open(fm.ZELMediaInfo, path)  # the plain run
        host.keys("green")                         # and a report run
        assert len(held.threads) == 2
        host.keys("red")
        host.run_pending()
        assert host.current is not screen
    finally:
        held.release()
    host.run(0.3)
    assert [str(r.exc_value) for r in reported] == []
    assert os.listdir(tmp_path) == ["a.wav"]


@pytest.mark.parametrize("where", ["address", "file"])
def test_report_replaces_a_link_planted_at_its_name(host, fm, tmp_path, where):
    victim = Victim(tmp_path)
    name = "zel-%s.wav" % uuid.uuid4().hex
    server = LoopbackServer()
    try:
        if where == "address":                  # its report goes into the shared /tmp
            server.routes["/live/" + name] = (200, {"Content-Type": "audio/wav"},
                                              pathlib.Path(make_wav(tmp_path / "served.wav")).read_bytes())
            media, folder = server.url("/live/" + name), pathlib.Path("/tmp")
        else:
            media, folder = make_wav(tmp_path / name), tmp_path
        report = folder / (name + ".MEDIAINFO.html")
        victim.plant_link(report)
        try:
            screen = host.open(fm.ZELMediaInfo, media)
            wait_for_report(host, screen)
            host.keys("green")
            wait_for_report(host, screen)
            assert victim.untouched()
            assert not report.is_symlink() and b"<html" in report.read_bytes()[:4000]
            assert sorted(n for n in os.listdir(folder) if name in n) == sorted(
                [name + ".MEDIAINFO.html"] + ([name] if where == "file" else []))
        finally:
            report.unlink(missing_ok=True)
    finally:
        server.close()


def test_report_the_program_leaves_empty_keeps_the_old_one(host, fm, tmp_path):
    path = make_wav(tmp_path / "gone.wav")
    report = tmp_path / "gone.wav.MEDIAINFO.txt"
    report.write_text("the old report\n")
    screen = host.open(fm.ZELMediaInfo, path)
    wait_for_report(host, screen)
    os.remove(path)                             # mediainfo now reports nothing
    host.keys("blue")
    wait_for_report(host, screen)
    assert report.read_text() == "the old report\n"
    assert os.listdir(tmp_path) == [report.name]
