"""Module utilities: text extraction, the picture folder, the parallel download and the
picture list row."""
import os
import textwrap
import time

import pytest

from support.loopback import LoopbackServer, answer_head, endless, scripted_servers, trickle

scripted = pytest.fixture(scripted_servers, name="scripted")


def test_findres_and_listfor(imdb):
    text = "<a>one\ntwo</a><a>three</a>"
    assert imdb.findres("<a>(.*?)</a>", text) == "one\ntwo"  # "." crosses line breaks
    assert imdb.listfor("<a>(.*?)</a>", text) == ["one\ntwo", "three"]
    assert imdb.listfor("<(a)>(t.*?)<", text) == [("a", "three")]
    assert imdb.findres("<b>", text) == "" and imdb.listfor("<b>", text) == [""]
    assert imdb.listfor("(unclosed", text) == [] and imdb.listfor("x", 5) == []
    with pytest.raises(IndexError):
        imdb.findres("(unclosed", text)


def test_visak(imdb):
    assert imdb.visak([]) == ""
    assert imdb.visak(["a"]) == "a, "
    assert imdb.visak(("a", "b")) == "a, b, "
    with pytest.raises(TypeError):
        imdb.visak(["a", 1])
    with pytest.raises(TypeError):
        imdb.visak(5)


class Marked(str):
    """A text that marks what is added before it, and stays a Marked."""
    def __radd__(self, other):
        return Marked("<%s>%s" % (other, self))

    def __add__(self, other):
        return Marked(str(self) + "+" + other)


class Counter:
    """No text: counts what is added before it, and what is added after it."""
    def __init__(self, n=0):
        self.n = n

    def __radd__(self, other):
        return Counter(self.n + len(other))

    def __add__(self, other):
        return Counter(self.n + len(other))

    def __eq__(self, other):
        return isinstance(other, Counter) and other.n == self.n


def python_visak(items):
    out = ""
    for e in items:
        out = out + e + ", "
    return out


@pytest.mark.parametrize("items", [
    ["a", Marked("m"), "b"],
    [Marked("m"), Marked("n")],
    ["ab", Counter(), "c"],
    ["a", "b", Counter(), "c", "d"],
])
def test_visak_adds_as_python_does_with_other_types(imdb, items):
    expected = python_visak(items)
    got = imdb.visak(items)
    assert got == expected and type(got) is type(expected)


def test_visak_is_linear(imdb):
    # The same loop in Python: 0.01 s; a new text made for every element: over 10 s.
    items = ["x"] * 200_000
    start = time.monotonic()
    assert imdb.visak(items) == "x, " * 200_000
    assert time.monotonic() - start < 2


@pytest.mark.parametrize("text, start, end, found", [
    ("x[a]y", "[", "]", "a"),
    ("x[a[b]y", "[", "]", "a"),          # a second start before the end
    ("x[rest", "[", "]", "rest"),
    ("no start", "[", "]", ""),
    ("x[a]y", "[", "", ""),
    (None, "[", "]", ""),
])
def test_find_between(imdb, text, start, end, found):
    assert imdb.find_between(text, start, end) == found


def test_build_list_with_image(imdb, tmp_path, monkeypatch):
    loaded = []
    monkeypatch.setattr(imdb, "LoadPixmap", lambda path, cached: loaded.append((path, cached)) or ("pixmap", path))
    picture = tmp_path / "p.png"
    picture.write_bytes(b"png")
    row = imdb.buildListWithImage(str(picture), "one", par22="last")
    assert len(row) == 23 and row[0] == ("pixmap", str(picture))
    assert row[1:] == ("one",) + ("",) * 20 + ("last",)
    blank = "/usr/lib/enigma2/python/Plugins/Extensions/IMDbZEL/skin/images/blank.png"
    assert imdb.buildListWithImage(str(tmp_path / "missing.png"), "x")[0] == ("pixmap", blank)
    assert imdb.buildListWithImage(None, "x")[0] == ("pixmap", blank)  # the test itself fails
    assert loaded[-1] == (blank, True)
    with pytest.raises(TypeError):
        imdb.buildListWithImage("a")
    with pytest.raises(TypeError):
        imdb.buildListWithImage("a", *["p"] * 23)


def test_fetch_url_and_skini_slike(imdb, graphql, tmp_path, capsys):
    graphql.answer(raw=b"picture-bytes" * 1000, ctype="image/jpeg")
    there = tmp_path / "there.jpg"
    there.write_bytes(b"old")
    entries = [(str(tmp_path / ("p%d.jpg" % i)), graphql.url + "p%d" % i) for i in range(10)]
    entries.append((str(there), graphql.url + "there"))
    assert imdb.fetch_url(entries[0]) == entries[0][0]
    imdb.skini_slike(entries)
    printed = capsys.readouterr().out.split()
    assert sorted(printed) == sorted(p for p, _ in entries)
    assert all(open(p, "rb").read() == b"picture-bytes" * 1000 for p, _ in entries[:10])
    assert there.read_bytes() == b"old"
    # Only the pictures are left, with the permissions an ordinary creation gives a file.
    assert sorted(os.listdir(tmp_path)) == sorted(os.path.basename(p) for p, _ in entries)
    umask = os.umask(0)
    os.umask(umask)
    assert {os.stat(p).st_mode & 0o777 for p, _ in entries[:10]} == {0o666 & ~umask}
    assert sorted(r["path"] for r in graphql.requests) == sorted("/p%d" % i for i in range(10))

    graphql.answer(raw=b"nope", status=404)
    missing = str(tmp_path / "404.jpg")
    assert imdb.fetch_url([missing, graphql.url + "x"]) == missing and not os.path.exists(missing)
    imdb.skini_slike([])
    assert capsys.readouterr().out == ""
    with pytest.raises(ValueError):
        imdb.fetch_url(["only a path"])


def test_fetch_url_failure_creates_no_file(imdb, tmp_path):
    import requests
    target = tmp_path / "x.jpg"
    with pytest.raises(requests.exceptions.RequestException):
        imdb.fetch_url((str(target), "http://127.0.0.1:1/x"))
    assert not target.exists()
    with pytest.raises(requests.exceptions.RequestException):
        imdb.skini_slike([(str(target), "http://127.0.0.1:1/x")])


FOLDER = textwrap.dedent("""
    import os, standin
    import Plugins.Extensions.IMDbZEL.plugin as p
    p.obrisiTMP()                       # missing: nothing happens
    p.createTempdir(); p.createTempdir()  # exists already: nothing reported
    open("/tmp/zelimdb/cover.jpg", "w").write("x")
    print("MADE", os.path.isdir("/tmp/zelimdb"), os.listdir("/tmp/zelimdb"))
    p.obrisiTMP()
    print("GONE", os.path.exists("/tmp/zelimdb"))
    open("/tmp/zelimdb", "w").write("plain file")
    p.obrisiTMP()
    print("FILE", os.path.isfile("/tmp/zelimdb"))
    p.createTempdir()                   # a file in the way: the error is ignored
    print("DONE")
""")


def test_picture_folder(run_isolated, tmp_path):
    # Any bind under /tmp lays a private overlay over it: /tmp/zelimdb is made there only.
    anchor = tmp_path / "anchor"
    anchor.write_text("")
    proc = run_isolated(FOLDER, binds={"/tmp/.zelimdb-test-anchor": str(anchor), "/tmp/zelimdb": None})
    assert proc.returncode == 0, proc.stderr
    out = proc.stdout.splitlines()
    assert "MADE True ['cover.jpg']" in out and "GONE False" in out and "FILE True" in out and "DONE" in out
    assert [l for l in out if l.startswith("IMDbZEL") and "skin" not in l] == []
    assert "Traceback" not in proc.stderr


def test_fetch_url_cut_off_download_leaves_no_picture(imdb, tmp_path):
    """A server that promises more bytes than it sends: the picture never appears."""
    import requests
    server = LoopbackServer()
    server.routes["/cover.jpg"] = (200, {"Content-Type": "image/jpeg", "Content-Length": "100000"}, b"x" * 5000)
    target = tmp_path / "cover.jpg"
    with pytest.raises(requests.exceptions.RequestException):
        imdb.fetch_url((str(target), server.url("/cover.jpg")))
    server.close()
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("case", ["endless answer", "trickling answer", "over the pixel limit", "no web address"])
def test_fetch_url_is_bounded_like_the_screens_downloads(imdb, tmp_path, scripted, monkeypatch, case):
    """The bounds of the screens' picture downloads: size, the whole download's deadline,
    pixels, http and https only. Whatever fails leaves no file, also none half written."""
    import requests
    monkeypatch.setattr(imdb, "PICTURE_MAX_BYTES", 1024 * 1024)
    monkeypatch.setattr(imdb, "DOWNLOAD_TIMEOUT", 1)
    monkeypatch.setattr(imdb, "DOWNLOAD_DEADLINE", 1.5)
    server = None
    if case == "endless answer":
        url, error = scripted(endless(limit=64 * 1024 * 1024)).url("/e.jpg"), requests.exceptions.RequestException
    elif case == "trickling answer":  # 8 s in all, each byte well within the time-out
        url = scripted(trickle(b"x" * 40, 0.2, start=answer_head(Content_Length=40))).url("/t.jpg")
        error = requests.exceptions.Timeout
    elif case == "over the pixel limit":
        from support.film_database import picture_bytes
        monkeypatch.setattr(imdb, "PICTURE_MAX_PIXELS", 1000 * 1000)
        server = LoopbackServer()
        server.routes["/big.png"] = (200, {"Content-Type": "image/png"}, picture_bytes((1200, 1200), "RGB", "PNG"))
        url, error = server.url("/big.png"), ValueError
    else:
        url, error = "file:///etc/hostname", ValueError
    target = tmp_path / "p.jpg"
    start = time.monotonic()
    try:
        with pytest.raises(error):
            imdb.fetch_url((str(target), url))
        with pytest.raises(error):
            imdb.skini_slike([(str(target), url)])
    finally:
        if server:
            server.close()
    assert time.monotonic() - start < 8
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("size, extra, kept", [
    ((1000, 1000), 0, True),                    # exactly the pixel limit: still a picture
    ((1000, 1001), 0, False),                   # one row past it
    ((300, 450), 5 * 1024 * 1024, True),        # 5 MiB: past the film database's 4 MiB, within 16
])
def test_fetch_url_limits_are_the_pictures_own(imdb, tmp_path, monkeypatch, size, extra, kept):
    """fetch_url keeps what the picture limits allow: PICTURE_MAX_PIXELS inclusive, and the
    pictures' PICTURE_MAX_BYTES (not the film database's smaller bound for its answers)."""
    from support.film_database import picture_bytes
    monkeypatch.setattr(imdb, "PICTURE_MAX_PIXELS", 1000 * 1000)
    body = picture_bytes(size, "RGB", "PNG") + b"\0" * extra
    server = LoopbackServer()
    server.routes["/p.png"] = (200, {"Content-Type": "image/png"}, body)
    target = tmp_path / "p.png"
    try:
        if kept:
            imdb.fetch_url((str(target), server.url("/p.png")))
        else:
            with pytest.raises(ValueError):
                imdb.fetch_url((str(target), server.url("/p.png")))
    finally:
        server.close()
    assert (target.read_bytes() == body) if kept else not target.exists()


# What may be found at the picture folder's name, planted before the folder functions run. The
# link targets lie beside it, so a followed link shows in them.
PLANTED = textwrap.dedent("""
    import json, os, shutil, standin
    from enigma import eServiceReference
    import Plugins.Extensions.IMDbZEL.plugin as p

    NAME = "/tmp/zelimdb"

    def clear():
        for path in (NAME, "/tmp/victim-dir", "/tmp/victim-file"):
            if os.path.islink(path) or os.path.isfile(path):
                os.unlink(path)
            elif os.path.isdir(path):
                shutil.rmtree(path)
        os.mkdir("/tmp/victim-dir")
        open("/tmp/victim-dir/cover.jpg", "w").write("planted")
        open("/tmp/victim-file", "w").write("victim")

    def plant(case):
        clear()
        if case == "link to a folder":
            os.symlink("/tmp/victim-dir", NAME)
        elif case == "link to a file":
            os.symlink("/tmp/victim-file", NAME)
        elif case == "dangling link":
            os.symlink("/tmp/nowhere", NAME)
        elif case == "plain file":
            open(NAME, "w").write("plain")
        elif case in ("folder of another owner", "our own folder with files"):
            os.mkdir(NAME)
            os.chmod(NAME, 0o777)
            open(NAME + "/cover.jpg", "w").write("planted")
            if case == "folder of another owner":
                os.chown(NAME + "/cover.jpg", 12345, 12345)
                os.chown(NAME, 12345, 12345)

    def state():
        st = os.lstat(NAME) if os.path.lexists(NAME) else None
        kind = ("missing" if st is None else "link" if os.path.islink(NAME) else
                "folder" if os.path.isdir(NAME) else "file")
        return {"kind": kind,
                "ours": st is not None and st.st_uid == os.geteuid(),
                "mode": None if st is None else oct(st.st_mode & 0o777),
                "files": sorted(os.listdir(NAME)) if kind == "folder" else None,
                "victims": [open("/tmp/victim-dir/cover.jpg").read(), open("/tmp/victim-file").read(),
                            sorted(os.listdir("/tmp/victim-dir"))]}

    session = standin.reset()
    session.nav.playService(eServiceReference(SERVICE))
    ref = session.nav.getCurrentlyPlayingServiceReference()
    results = {}
    for case in CASES:
        plant(case)
        p.createTempdir()
        made = state()
        # The guide screen makes the folder when its layout is ready; the case is planted again
        # before its exit key, which empties the folder and closes the screen.
        screen = session.open(p.ZELimdbMain, ref)
        standin.run_pending()
        plant(case)
        error = None
        try:
            standin.press("cancel")
            standin.run_pending()
        except Exception as e:
            error = repr(e)
        results[case] = {"made": made, "closed": not screen.__dict__, "error": error, "left": state()}
    print("RESULTS " + json.dumps(results))
""")

PLANTED_CASES = ["link to a folder", "link to a file", "dangling link", "plain file",
                 "folder of another owner", "our own folder with files"]


def test_picture_folder_replaces_what_is_planted_at_its_name(run_isolated, tmp_path):
    """createTempdir leaves only a folder of our own, readable by us alone, at the name, and never
    writes through a link; the guide screen's exit key closes it whatever lies at the name."""
    import json
    from support.movie_info import SERVICE
    anchor = tmp_path / "anchor"
    anchor.write_text("")
    code = "SERVICE = %r\nCASES = %r\n" % (SERVICE, PLANTED_CASES) + PLANTED
    proc = run_isolated(code, binds={"/tmp/.zelimdb-test-anchor": str(anchor), "/tmp/zelimdb": None})
    assert proc.returncode == 0, proc.stderr
    [line] = [l for l in proc.stdout.splitlines() if l.startswith("RESULTS ")]
    results = json.loads(line[len("RESULTS "):])
    untouched = ["planted", "victim", ["cover.jpg"]]
    for case in PLANTED_CASES:
        r = results[case]
        kept = ["cover.jpg"] if case == "our own folder with files" else []
        assert r["made"] == {"kind": "folder", "ours": True, "mode": "0o700", "files": kept,
                             "victims": untouched}, case
        assert (r["closed"], r["error"]) == (True, None), case
        assert r["left"]["victims"] == untouched, case
        # Emptying removes a folder only; a link or a file is left for the next creation.
        if case in ("folder of another owner", "our own folder with files"):
            assert r["left"]["kind"] == "missing", case
        else:
            assert r["left"]["kind"] == ("file" if case == "plain file" else "link"), case
