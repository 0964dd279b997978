"""The subtitle seeker `service` against its framework stand-in and a loopback HTTP server."""
import os
import time

import importlib

import pytest

from support.loopback import (LoopbackServer, SilentServer, answer_head, closed_port_url, endless, scripted_servers,
                              trickle)
from support.set_up_imports import assert_import_stops_at

SEEKER_PACKAGE = "Plugins.Extensions.SubtitleFramework.seekers.ZELseeker"

UA = ("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/141.0.0.0 Safari/537.36")
PREFIX = ">>> ZEL:: ZELseeker/service.abi3.so <<<"
SRT = "1\n00:00:01,000 --> 00:00:02,000\nHello there.\n\n"


@pytest.fixture
def server():
    s = LoopbackServer()
    yield s
    s.close()


@pytest.fixture
def silent():
    s = SilentServer()
    yield s
    s.close()


@pytest.fixture
def seeker():
    """The seeker module; its module values are put back after each test."""
    mod = importlib.import_module(SEEKER_PACKAGE + ".service")
    saved = dict(mod.__dict__)
    yield mod
    mod.__dict__.clear()
    mod.__dict__.update(saved)


@pytest.fixture
def util(server):
    """The framework's server client, pointed at the loopback server."""
    mod = importlib.import_module(SEEKER_PACKAGE + ".util")
    saved = mod.SEARCH_URL
    mod.SEARCH_URL = server.url("/search")
    yield mod
    mod.SEARCH_URL = saved


def download(seeker, entry, folder, pos=0, entries=None):
    return seeker.download_subtitles(entries if entries is not None else [entry], pos, None, folder, None, None)


def lines(capsys):
    return capsys.readouterr().out.splitlines()


# ----------------------------------------------------------------------------------- set-up

def test_module_values_and_framework_names(seeker):
    assert seeker.seeker_name == PREFIX
    assert seeker.headers == {"user-agent": UA}
    assert seeker.OSDBServer.__module__.endswith("ZELseeker.util")
    assert seeker.languageTranslate.__module__.endswith("seekers.utilities")
    assert os.path.basename(seeker.__file__) == "service.abi3.so"


def test_outside_its_package_the_module_does_not_load(seeker, run_fresh):
    # Loaded as a top-level module, the relative imports have no package to resolve against.
    code = ("import importlib.util, sys\n"
            "module_spec = importlib.util.spec_from_file_location('service', %r)\n"
            "mod = importlib.util.module_from_spec(module_spec)\n"
            "try:\n    module_spec.loader.exec_module(mod)\nexcept ImportError as e:\n    print('ImportError', e)\n") % seeker.__file__
    out = run_fresh(code)
    assert out.stdout.startswith("ImportError"), out.stdout + out.stderr


SET_UP_IMPORTS = ["os", "requests", SEEKER_PACKAGE + ".util",
                  "Plugins.Extensions.SubtitleFramework.seekers.utilities"]


@pytest.mark.parametrize("first_missing", range(len(SET_UP_IMPORTS)))
def test_set_up_imports_in_order_and_stops_at_the_first_missing(run_fresh, first_missing):
    assert_import_stops_at(run_fresh, SEEKER_PACKAGE + ".service", SET_UP_IMPORTS, first_missing,
                           preload=["os", "requests", SEEKER_PACKAGE])


@pytest.mark.parametrize("call", [
    lambda s: s.search_subtitles(*range(11)),
    lambda s: s.search_subtitles(*range(13)),
    lambda s: s.search_subtitles(*range(12), title="x"),
    lambda s: s.search_subtitles(*range(12), language="x"),
    lambda s: s.download_subtitles([], 0, 0, "/tmp", 0),
    lambda s: s.download_subtitles([], 0, 0, "/tmp", 0, 0, 0),
    lambda s: s.download_subtitles([], 0, 0, "/tmp", 0, session_id=1, pos=0),
])
def test_argument_errors_come_before_anything_else(seeker, capsys, call):
    seeker.OSDBServer = lambda: pytest.fail("client made")
    with pytest.raises(TypeError):
        call(seeker)
    assert capsys.readouterr().out == ""


# ----------------------------------------------------------------------------------- search

def test_search_goes_through_the_framework_client(seeker, util, server, capsys):
    found = [{"link": server.url("/sub/1"), "language_name": "English", "filename": "Film.2001"}]
    server.routes["/search"] = (200, {"Content-Type": "application/json"}, __import__("json").dumps(found))
    before = util.OSDBServer.created
    result = seeker.search_subtitles(object(), "Film", "Show", "2001", "2", "7", object(), object(),
                                     "English", "German", "French", object())
    assert result == (found, "", "")
    assert util.OSDBServer.created == before + 1
    (seen,) = server.seen
    assert seen.query == {"title": "Film", "tvshow": "Show", "season": "2", "episode": "7",
                          "languages": "eng,ger,fre", "year": "2001"}
    # Empty result: still the triple; every search makes its own client.
    server.routes["/search"] = (200, {}, "[]")
    result = seeker.search_subtitles(file_original_path="", title="X", tvshow="", year="", season="", episode="",
                                     set_temp=False, rar=False, lang1="Czech", lang2="", lang3="", stack=False)
    assert result == ([], "", "")
    assert util.OSDBServer.created == before + 2
    assert capsys.readouterr().out == ""


def test_search_passes_values_unchanged_and_year_last(seeker):
    calls = []

    class Client:
        def search_subtitles(self, *args):
            calls.append(args)
            return sentinel

    sentinel = object()
    seeker.OSDBServer = Client
    seeker.languageTranslate = lambda code, a, b: calls.append((code, a, b)) or "<%s>" % code
    year, season = object(), object()
    result = seeker.search_subtitles(None, "T", "S", year, season, 3, None, None, "l1", "l2", "l3", None)
    assert result[0] is sentinel and result[1:] == ("", "")
    assert calls == [("l1", 0, 2), ("l2", 0, 2), ("l3", 0, 2),
                     ("T", "S", season, 3, "<l1>", "<l2>", "<l3>", year)]


def test_search_lets_client_errors_through(seeker, util, server, capsys):
    import requests
    server.routes["/search"] = (500, {}, "down")
    with pytest.raises(requests.HTTPError):
        seeker.search_subtitles("", "X", "", "", "", "", 0, 0, "English", "English", "English", 0)
    seeker.languageTranslate = lambda *a: 1 / 0
    with pytest.raises(ZeroDivisionError):
        seeker.search_subtitles("", "X", "", "", "", "", 0, 0, "English", "English", "English", 0)
    assert capsys.readouterr().out == ""


# ----------------------------------------------------------------------------------- download

@pytest.mark.parametrize("headers, body", [
    ({"Content-Type": "text/plain; charset=utf-8"}, SRT.replace("Hello", "Dobrý den, žluťoučký").encode()),
    ({"Content-Type": "application/octet-stream"}, "Čćžšđ — příliš\n".encode("cp1250")),
    ({"Content-Type": "text/plain", "X-Gzip": "1"}, SRT.encode()),
    ({"Content-Type": "text/plain"}, b""),
], ids=["utf8", "cp1250", "gzip", "empty"])
def test_download_stores_the_body_as_received(seeker, server, tmp_path, capsys, headers, body):
    server.routes["/sub/1"] = (200, headers, body)
    link = server.url("/sub/1")
    result = download(seeker, {"link": link, "language_name": "Croatian", "filename": "Film.2001.720p"}, str(tmp_path))
    stored = str(tmp_path / "Film.2001.720p.srt")
    assert result == (True, "Croatian", stored)
    assert (tmp_path / "Film.2001.720p.srt").read_bytes() == body
    assert lines(capsys) == [PREFIX + " - Info: Subtitle file successfully saved at " + stored]
    (seen,) = server.seen
    assert seen.headers["user-agent"] == UA


def test_download_follows_redirects_uses_current_headers_and_overwrites(seeker, server, tmp_path, capsys):
    server.routes["/old"] = (302, {"Location": "/new"}, b"")
    server.routes["/new"] = (200, {}, b"new text")
    (tmp_path / "a.srt").write_bytes(b"a much longer old file content")
    seeker.headers = {"user-agent": "changed"}
    assert download(seeker, {"link": server.url("/old"), "filename": "a"}, str(tmp_path) + "/") == \
        (True, "", str(tmp_path / "a.srt"))
    assert (tmp_path / "a.srt").read_bytes() == b"new text"
    assert [s.path for s in server.seen] == ["/old", "/new"]
    assert server.seen[0].headers["user-agent"] == "changed"


@pytest.mark.parametrize("filename, stored", [
    (None, ".srt"),                 # no "filename" key
    ("season/episode", "episode.srt"),
    ("../../escape", "escape.srt"),
    ("../", ".srt"),
    ("..", "...srt"),
    (42, "42.srt"),
])
def test_stored_name_is_the_last_component_inside_the_folder(seeker, server, tmp_path, capsys, filename, stored):
    server.routes["/s"] = (200, {}, b"x")
    folder = tmp_path / "subs"
    folder.mkdir()
    entry = {"link": server.url("/s")}
    if filename is not None:
        entry["filename"] = filename
    ok, _, path = download(seeker, entry, str(folder))
    assert ok and path == str(folder / stored)
    assert [p.name for p in folder.iterdir()] == [stored]
    assert [p.name for p in tmp_path.iterdir()] == ["subs"]


@pytest.mark.parametrize("entry", [{}, {"link": ""}, {"link": None}, {"link": "ftp://127.0.0.1/x.srt"},
                                   {"link": "HTTP://127.0.0.1/x.srt"}, {"link": " http://x"}])
def test_unusable_address_sends_nothing(seeker, server, tmp_path, capsys, entry):
    entry = dict(entry, language_name="English", filename="x")
    assert download(seeker, entry, str(tmp_path)) == (False, "", "")
    assert lines(capsys) == [PREFIX + " - Error: Invalid or missing download URL."]
    assert server.seen == [] and list(tmp_path.iterdir()) == []


def test_https_address_passes_the_address_test(seeker, server, tmp_path, capsys):
    # A plain-http server under an https address: the request is made and fails in the TLS handshake.
    link = "https://127.0.0.1:%d/s" % server.port
    assert download(seeker, {"link": link, "language_name": "English"}, str(tmp_path)) == (False, "", "")
    (line,) = lines(capsys)
    assert line.startswith(PREFIX + " - Error: Request exception occurred - ") and line.endswith(" for " + link)


@pytest.mark.parametrize("status", [404, 500, 400])
def test_error_status(seeker, server, tmp_path, capsys, status):
    server.routes["/s"] = (status, {"Content-Type": "text/plain"}, SRT)
    link = server.url("/s")
    assert download(seeker, {"link": link, "language_name": "German", "filename": "f"}, str(tmp_path)) == \
        (False, "German", "")
    assert lines(capsys) == [PREFIX + " - HTTP Error %d for %s" % (status, link)]
    assert list(tmp_path.iterdir()) == []


def test_status_399_goes_on_to_the_checks(seeker, server, tmp_path, capsys):
    server.routes["/s"] = (399, {}, SRT)
    assert download(seeker, {"link": server.url("/s"), "filename": "f"}, str(tmp_path))[0] is True


ERROR_PAGES = [
    ({"Content-Type": "text/html"}, b"<!DOCTYPE html><html><body>Not found</body></html>"),
    ({"Content-Type": "text/plain"}, b"1\n00:00:01,000 --> 00:00:02,000\n<html> in a subtitle\n"),
    ({"Content-Type": "text/html; charset=utf-8"}, b"<h1>502 Bad Gateway</h1>"),
    ({"Content-Type": "text/html"}, b"Internal Server ERROR"),
    ({"Content-Type": "text/plain"}, b"  <!doctype html>\n<title>Error</title>"),
    ({"Content-Type": "application/octet-stream"}, b"\xef\xbb\xbf<body>Server error</body>"),
    ({"Content-Type": "text/html"}, b"<p>Er\xffror</p>"),   # an invalid byte dropped before the check
]


@pytest.mark.parametrize("headers, body", ERROR_PAGES)
def test_error_pages_are_refused(seeker, server, tmp_path, capsys, headers, body):
    server.routes["/s"] = (200, headers, body)
    link = server.url("/s")
    assert download(seeker, {"link": link, "language_name": "French", "filename": "f"}, str(tmp_path)) == \
        (False, "French", "")
    assert lines(capsys) == [PREFIX + " - Server returned HTML error for " + link]
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("body", [
    SRT + "2\n00:00:03,000 --> 00:00:04,000\nA reign of TERROR.\n",
    "1\n00:00:01,000 --> 00:00:02,000\nError 404: love not found\n",
    "1\n00:00:01,000 --> 00:00:02,000\n<i>Bad gateway to heaven</i>\n",
    SRT * 40 + "<html> error, after the first kilobyte\n",
])
def test_subtitles_speaking_of_errors_are_stored(seeker, server, tmp_path, capsys, body):
    server.routes["/s"] = (200, {"Content-Type": "text/plain"}, body)
    ok, _, path = download(seeker, {"link": server.url("/s"), "filename": "f"}, str(tmp_path))
    assert ok and open(path, encoding="utf-8").read() == body


def ending_at(word, end):
    """An answer whose `word` ends at byte `end` (counted from 1), with text after it."""
    return b"." * (end - len(word)) + word + b" and more text\n"


# The check reads the first 1024 bytes of the answer: a word ending at byte 1024 counts, one
# ending at byte 1025 does not.
@pytest.mark.parametrize("content_type, body, refused", [
    pytest.param("text/html", ending_at(b"Error", 1024), True, id="error-to-1024"),
    pytest.param("text/html", ending_at(b"Error", 1025), False, id="error-to-1025"),
    pytest.param("text/plain", ending_at(b"<html", 1024), True, id="html-tag-to-1024"),
    pytest.param("text/plain", ending_at(b"<html", 1025), False, id="html-tag-to-1025"),
    # Byte 1025 after two-byte characters is only the 515th character: bytes are counted.
    pytest.param("text/html", "\xe9".encode() * 510 + ending_at(b"Error", 5), False, id="error-to-1025-in-characters"),
    # The two bytes of an "\xe9" stand across the edge: the cut one is dropped, the rest still read.
    pytest.param("text/html", b"." * 1018 + "Error\xe9 and more text\n".encode(), True, id="cut-character"),
])
def test_error_page_window_is_the_first_1024_bytes(seeker, server, tmp_path, capsys, content_type, body, refused):
    server.routes["/s"] = (200, {"Content-Type": content_type}, body)
    link = server.url("/s")
    saved, language, path = download(seeker, {"link": link, "language_name": "Dutch", "filename": "f"}, str(tmp_path))
    if refused:
        assert (saved, language, path) == (False, "Dutch", "")
        assert lines(capsys) == [PREFIX + " - Server returned HTML error for " + link]
        assert list(tmp_path.iterdir()) == []
    else:
        assert saved and open(path, "rb").read() == body


def test_client_failures(seeker, tmp_path, capsys):
    link = closed_port_url("/s")
    entry = {"link": link, "language_name": "English", "filename": "f"}
    assert download(seeker, entry, str(tmp_path)) == (False, "", "")
    (line,) = lines(capsys)
    assert line.startswith(PREFIX + " - Error: Request exception occurred - ") and "Connection refused" in line
    assert line.endswith(" for " + link)


def test_too_many_redirects_is_a_client_failure(seeker, server, tmp_path, capsys):
    server.routes["/loop"] = (302, {"Location": "/loop"}, b"")
    assert download(seeker, {"link": server.url("/loop"), "language_name": "x"}, str(tmp_path)) == (False, "", "")
    assert "Exceeded 30 redirects" in capsys.readouterr().out


def test_silent_server_times_out_after_20_seconds(seeker, silent, tmp_path, capsys):
    link = silent.url("/s")
    start = time.monotonic()
    assert download(seeker, {"link": link, "language_name": "English"}, str(tmp_path)) == (False, "", "")
    elapsed = time.monotonic() - start
    assert 19 < elapsed < 30
    (line,) = lines(capsys)
    assert line.startswith(PREFIX + " - Error: Request exception occurred - ") and "timed out" in line
    assert line.endswith(" for " + link)


def test_missing_folder_is_an_unknown_failure(seeker, server, tmp_path, capsys):
    server.routes["/s"] = (200, {}, SRT)
    link = server.url("/s")
    folder = tmp_path / "missing"
    assert download(seeker, {"link": link, "language_name": "English", "filename": "f"}, str(folder)) == \
        (False, "", "")
    assert lines(capsys) == [PREFIX + " - Error: Unknown exception occurred - [Errno 2] No such file or directory: '%s'"
                             " for %s" % (folder / "f.srt", link)]


@pytest.mark.parametrize("entries, pos, folder, error", [
    ([], 0, "/tmp", IndexError),
    ([{"link": "http://x"}], 1, "/tmp", IndexError),
    (None, 0, "/tmp", TypeError),
    ([["http://x"]], 0, "/tmp", AttributeError),
    ([{"link": b"http://127.0.0.1/"}], 0, "/tmp", TypeError),
    ([{"link": "http://127.0.0.1/"}], 0, None, TypeError),
])
def test_caller_errors_pass_through_before_any_request(seeker, capsys, entries, pos, folder, error):
    seeker.requests = None  # any request attempt would fail differently
    with pytest.raises(error):
        seeker.download_subtitles(entries, pos, None, folder, None, None)
    assert capsys.readouterr().out == ""


def test_seeker_name_is_read_when_used(seeker, tmp_path, capsys):
    seeker.seeker_name = "[S]"
    download(seeker, {}, str(tmp_path))
    assert lines(capsys) == ["[S] - Error: Invalid or missing download URL."]


def test_interrupts_are_not_caught(seeker, tmp_path, capsys):
    import types

    import requests

    def interrupted(*args, **kwargs):
        raise KeyboardInterrupt

    seeker.requests = types.SimpleNamespace(get=interrupted, exceptions=requests.exceptions)
    with pytest.raises(KeyboardInterrupt):
        download(seeker, {"link": "http://127.0.0.1/s"}, str(tmp_path))
    assert capsys.readouterr().out == ""


# ----------------------------------------------------------------------------------- hostile servers

scripted = pytest.fixture(scripted_servers, name="scripted")


def failed_request(seeker, capsys, link, folder, within=10):
    """Downloads from `link` into `folder`, which must fail as a request failure within `within`
    seconds and store nothing; returns the console line."""
    start = time.monotonic()
    before = sorted(os.listdir(folder))
    assert download(seeker, {"link": link, "language_name": "English", "filename": "f"}, str(folder)) == \
        (False, "", "")
    assert time.monotonic() - start < within
    (line,) = lines(capsys)
    assert line.startswith(PREFIX + " - Error: Request exception occurred - ") and line.endswith(" for " + link)
    assert sorted(os.listdir(folder)) == before
    return line


@pytest.mark.parametrize("body, announced", [(SRT.encode()[:20], 1000), (b"x" * 4999, 5000)],
                         ids=["20-of-1000", "4999-of-5000"])
def test_answer_shorter_than_announced_is_a_failed_download(seeker, server, tmp_path, capsys, body, announced):
    server.routes["/s"] = (200, {"Content-Length": announced}, body)
    link = server.url("/s")
    (tmp_path / "f.srt").write_bytes(b"earlier subtitle")
    failed_request(seeker, capsys, link, tmp_path)
    assert (tmp_path / "f.srt").read_bytes() == b"earlier subtitle"


@pytest.mark.parametrize("name", ["a\x00b", "bad\ud800name", "\udfff"], ids=["nul", "surrogate", "only-surrogate"])
def test_name_that_cannot_be_a_file_name_is_an_unknown_failure(seeker, server, tmp_path, capsys, name):
    server.routes["/s"] = (200, {}, SRT)
    link = server.url("/s")
    assert download(seeker, {"link": link, "language_name": "English", "filename": name}, str(tmp_path)) == \
        (False, "", "")
    (line,) = lines(capsys)
    assert line.startswith(PREFIX + " - Error: Unknown exception occurred - ") and line.endswith(" for " + link)
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("planted", ["victim", "missing/new", "dangling"])
def test_link_planted_at_the_name_is_replaced_not_followed(seeker, server, tmp_path, capsys, planted):
    server.routes["/s"] = (200, {}, SRT)
    subs, other = tmp_path / "subs", tmp_path / "other"
    subs.mkdir()
    other.mkdir()
    (other / "victim").write_bytes(b"not yours")
    (subs / "f.srt").symlink_to(other / planted)
    ok, _, path = download(seeker, {"link": server.url("/s"), "filename": "f"}, str(subs))
    assert ok and path == str(subs / "f.srt")
    assert not os.path.islink(path) and open(path).read() == SRT
    assert sorted(p.name for p in other.iterdir()) == ["victim"]
    assert (other / "victim").read_bytes() == b"not yours"
    assert [p.name for p in subs.iterdir()] == ["f.srt"]


def test_failed_write_leaves_the_earlier_subtitle(seeker, server, tmp_path, run_fresh):
    # A file size limit makes the write fail as a full disk would.
    server.routes["/s"] = (200, {}, b"y" * 65536)
    (tmp_path / "f.srt").write_bytes(b"earlier subtitle")
    code = ("import importlib, resource, signal\n"
            "signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n"
            "resource.setrlimit(resource.RLIMIT_FSIZE, (16384, 16384))\n"
            "seeker = importlib.import_module(%r)\n"
            "print(seeker.download_subtitles([{'link': %r, 'filename': 'f'}], 0, 0, %r, 0, 0))\n"
            ) % (SEEKER_PACKAGE + ".service", server.url("/s"), str(tmp_path))
    out = run_fresh(code)
    printed = out.stdout.splitlines()
    assert printed[-1] == "(False, '', '')", out.stdout + out.stderr
    assert printed[0].startswith(PREFIX + " - Error: Unknown exception occurred - [Errno 27] File too large")
    assert [p.name for p in tmp_path.iterdir()] == ["f.srt"]
    assert (tmp_path / "f.srt").read_bytes() == b"earlier subtitle"


def test_download_bounds_are_module_values(seeker):
    assert seeker.DOWNLOAD_MAX_BYTES == 4 * 1024 * 1024
    assert seeker.DOWNLOAD_DEADLINE == 60


@pytest.mark.parametrize("answer", [
    (200, {}, b"x" * 1001),                                 # announced length over the limit
    (200, {"X-Gzip": "1"}, b"\n" * 100000),                 # small on the wire, large unpacked
    endless(),                                              # no length, no end
], ids=["announced", "gzip", "endless"])
def test_answer_larger_than_the_limit_is_a_failed_download(seeker, server, scripted, tmp_path, capsys, answer):
    seeker.DOWNLOAD_MAX_BYTES = 1000
    if callable(answer):
        link = scripted(answer).url("/s")
    else:
        server.routes["/s"] = answer
        link = server.url("/s")
    assert "larger than the limit of 1000 bytes" in failed_request(seeker, capsys, link, tmp_path)


def test_answer_at_the_limit_is_stored(seeker, server, tmp_path, capsys):
    seeker.DOWNLOAD_MAX_BYTES = 1000
    server.routes["/s"] = (200, {"X-Gzip": "1"}, b"z" * 1000)
    ok, _, path = download(seeker, {"link": server.url("/s"), "filename": "f"}, str(tmp_path))
    assert ok and open(path, "rb").read() == b"z" * 1000


def web_request_threads():
    import threading
    return [t for t in threading.enumerate() if t.name == "web request"]


BODY_TRICKLE = trickle(SRT.encode(), 0.3, start=answer_head(Content_Length=len(SRT)))


@pytest.mark.parametrize("script", [
    BODY_TRICKLE,                                                           # the body byte by byte
    trickle(answer_head(Content_Length=len(SRT)) + SRT.encode(), 0.3),     # the header lines too
], ids=["body", "head"])
def test_whole_download_has_a_deadline(seeker, scripted, tmp_path, capsys, script):
    seeker.DOWNLOAD_DEADLINE = 1
    link = scripted(script).url("/s")
    threads_before = len(web_request_threads())
    assert "no complete answer within 1 seconds" in failed_request(seeker, capsys, link, tmp_path, within=5)
    if script is BODY_TRICKLE:
        # The connection is cut: the request's thread does not wait for the rest of the trickle.
        deadline = time.monotonic() + 5
        while len(web_request_threads()) > threads_before and time.monotonic() < deadline:
            time.sleep(0.05)
        assert len(web_request_threads()) <= threads_before


def test_address_without_utf8_form_is_shown_escaped(seeker, server, tmp_path, capsys):
    assert download(seeker, {"link": server.url("/s\ud800"), "language_name": "English"}, str(tmp_path)) == \
        (False, "English", "")
    assert lines(capsys) == [PREFIX + " - HTTP Error 404 for " + server.url("/s\\ud800")]
