"""The real favourites file /etc/enigma2/zelimbdfav.cfg (a folder of the run's own, in one
isolated child, support.details_screen): "Add to Fav" on the details screen, the guide screen's
yellow key opening the favourites, and writes that fail on a read-only mount or a full disk
leaving the old file as it was."""
import contextlib
import io
import os
import subprocess

import pytest

from support.details_screen import checked_result, scenarios

FOLDER = "/etc/enigma2"
FILE = FOLDER + "/zelimbdfav.cfg"
ADDED, EXISTS = "was added to the favorites", "already exists in favorites"


@pytest.fixture(scope="module")
def seen(tmp_path_factory):
    return scenarios(__file__, tmp_path_factory)


# ------------------------------------------------------------------------- in the child

def fresh(content=None, mode=None):
    """The settings folder emptied, then the favourites file with `content` (bytes)."""
    for name in os.listdir(FOLDER):
        path = os.path.join(FOLDER, name)
        subprocess.run(["rm", "-rf", path], check=True)
    if content is not None:
        with open(FILE, "wb") as f:
            f.write(content)
        if mode is not None:
            os.chmod(FILE, mode)


def state():
    """The folder's files, the favourites file's bytes (as text, None when missing) and mode."""
    data = mode = None
    if os.path.isfile(FILE):
        with open(FILE, "rb") as f:
            data = f.read().decode("utf-8", "backslashreplace")
        mode = oct(os.stat(FILE).st_mode & 0o7777)
    return {"files": sorted(os.listdir(FOLDER)), "data": data, "mode": mode}


@contextlib.contextmanager
def mounted(*options):
    """A read-only bind of the folder over itself, or a tiny tmpfs filled to the last byte after
    `fresh` content was put in it; the folder as it was afterwards."""
    if options == ("ro",):
        subprocess.run(["mount", "--bind", FOLDER, FOLDER], check=True)
        subprocess.run(["mount", "-o", "remount,ro,bind", FOLDER], check=True)
    else:
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", FOLDER], check=True)
    try:
        yield
    finally:
        subprocess.run(["umount", FOLDER], check=True)


def fill_disk():
    with open(os.path.join(FOLDER, "filler"), "wb", buffering=0) as f:
        try:
            while True:
                f.write(b"x" * 4096)
        except OSError:
            pass


def add(s, screen):
    """OK on "Add to Fav": the pop-ups it started and the screen on top afterwards."""
    before = len(screen.cacheDialog.shown_messages)
    screen.traka, screen.indexSelection1 = "down", 4
    s.host.press("ok")
    s.host.run_pending()
    popups = [list(m) for m in screen.cacheDialog.shown_messages[before:]]
    return popups


def box(s, screen):
    """The error box on top (its type and text), closed again; None when there is none."""
    current = s.host.current
    if current is screen:
        return None
    seen = [type(current).__name__, current.type, current.text]
    current.close()
    s.host.run_pending()
    return seen


def opened(s, **film):
    screen = s.open(**film)
    s.settle(screen)
    return screen


def scenario_adds(s):
    fresh()
    screen = opened(s, mTitle="Night Train", mYear="1998", imdbID="tt0000001")
    out = {"first": [add(s, screen), state()]}
    out["again"] = [add(s, screen), state(), s.host.current is screen]
    return out


# (name, old file or None, film values) -> what the add does
ADD_CASES = {
    # Exact ids: a longer stored id that starts with this one, and this id inside a stored name.
    "prefix_and_name": (b"Other (1)=tt00000012\nAbout tt0000001 (2)=tt9\n", {"imdbID": "tt0000001"}),
    "empty_id_no_file": (None, {"imdbID": ""}),
    "empty_year": (b"", {"mYear": ""}),
    "line_breaks": (b"", {"mTitle": "Two\r\nLines", "mYear": "2000\n"}),
    # The old bytes stay as they were; the new line starts on a line of its own.
    "no_last_line_end": ("Čarobnjak (1939)=tt1\r\nodd line\r\nLast (2)=tt2".encode(), {"imdbID": "tt3"}),
    "equals_and_accents": (b"", {"mTitle": "Ägypten = Egypt", "imdbID": "tt4"}),
    "undecodable": (b"Caf\xe9 (1990)=tt1\n", {}),
}


def scenario_add_cases(s):
    out = {}
    for name, (old, film) in ADD_CASES.items():
        fresh(old, 0o640 if old is not None else None)
        screen = opened(s, **film)
        popups = add(s, screen)
        out[name] = [popups, box(s, screen), state()]
        screen.close()
        s.host.run_pending()
    return out


def scenario_folder_in_place(s):
    fresh()
    os.mkdir(FILE)
    screen = opened(s)
    return {"popups": add(s, screen), "box": box(s, screen)}


def scenario_own_copy(s):
    fresh(b"")
    screen = opened(s, mTitle="First", mYear="2001", imdbID="tt1")
    s.plugin.mTitle, s.plugin.mYear, s.plugin.imdbID = "Second", "2002", "tt2"
    add(s, screen)
    return state()


def scenario_write_failures(s):
    out = {}
    old = b"Kept (1)=tt1\nno end=tt2"
    for name, options in (("read_only", ("ro",)), ("full", ("tmpfs",))):
        fresh(old if name == "read_only" else None)
        with mounted(*options):
            if name == "full":
                fresh(old)
                fill_disk()
            before = state()
            screen = opened(s, imdbID="tt3")
            popups = add(s, screen)
            out[name] = {"popups": popups, "box": box(s, screen), "before": before, "after": state()}
            screen.close()
            s.host.run_pending()
    # A missing file that cannot be created: nothing else runs.
    fresh()
    with mounted("ro"):
        screen = opened(s, imdbID="tt3")
        out["cannot_create"] = {"popups": add(s, screen), "box": box(s, screen), "after": state()}
    return out


def favourites_of(screen):
    return [list(p) for p in screen.favList]


def scenario_guide_yellow(s):
    from enigma import eServiceReference
    from support.movie_info import SERVICE
    fresh()
    s.host.nav.playService(eServiceReference(SERVICE))
    guide = s.host.open(s.plugin.ZELimdbMain, s.host.nav.getCurrentlyPlayingServiceReference())
    out = {}
    s.host.press("yellow")
    out["no_file"] = [type(s.host.current).__name__, [list(m) for m in guide.cacheDialog.shown_messages]]
    details = opened(s, mTitle="Night Train", mYear="1998", imdbID="tt0000001")
    add(s, details)
    details.close()
    s.host.run_pending()
    s.host.press("yellow")
    s.host.run_pending()
    fav = s.host.current
    out["listed"] = [type(fav).__name__, favourites_of(fav), s.host.texts(fav)["subTitle"]]
    s.host.press("green")
    out["removed"] = [favourites_of(fav), state()]
    fav.close()
    s.host.run_pending()
    s.host.press("yellow")  # the empty file still opens the screen
    s.host.run_pending()
    out["empty"] = [type(s.host.current).__name__, favourites_of(s.host.current)]
    return out


def scenario_removal_failures(s):
    out = {}
    old = b"Kept (1)=tt1\nGone (2)=tt2\n"
    for name, options in (("read_only", ("ro",)), ("full", ("tmpfs",))):
        fresh(old if name == "read_only" else None)
        with mounted(*options):
            if name == "full":
                fresh(old)
                fill_disk()
            fav = s.host.open(s.plugin.ZELimdbFavorites)
            fav["favList"].moveToIndex(1)
            printed = io.StringIO()
            with contextlib.redirect_stdout(printed):
                s.host.press("green")
            out[name] = {"box": box(s, fav), "console": [l for l in printed.getvalue().splitlines() if "FAV" in l], "after": state(),
                         "listed": favourites_of(fav), "count": s.host.texts(fav)["subTitle"],
                         "popups": [list(m) for m in fav.cacheDialog.shown_messages]}
            fav.close()
            s.host.run_pending()
    return out


# ---------------------------------------------------------------------------------- checks

ok = checked_result


def test_the_first_add_creates_the_file_and_the_second_is_refused(seen):
    r = ok(seen, "adds")
    popups, after = r["first"]
    assert popups == [[2000, "Night Train (1998)", ADDED, "information"]]
    assert after == {"files": ["zelimbdfav.cfg"], "data": "Night Train (1998)=tt0000001\n", "mode": "0o644"}
    popups, again, stays = r["again"]
    assert popups == [[3000, "Night Train (1998)", EXISTS, "information"]]
    assert again == after and stays


def test_add_cases(seen):
    r = ok(seen, "add_cases")
    film = "Night Train (1998)"

    def added(old, line, name=film):
        return [[[2000, name, ADDED, "information"]], None,
                {"files": ["zelimbdfav.cfg"], "data": old + line, "mode": "0o640"}]

    assert r["prefix_and_name"] == added("Other (1)=tt00000012\nAbout tt0000001 (2)=tt9\n", film + "=tt0000001\n")
    assert r["empty_id_no_file"] == [[[3000, film, EXISTS, "information"]], None,
                                     {"files": ["zelimbdfav.cfg"], "data": "", "mode": "0o644"}]
    assert r["empty_year"] == added("", "Night Train ()=tt0000001\n", "Night Train ()")
    assert r["line_breaks"] == added("", "Two  Lines (2000 )=tt0000001\n", "Two  Lines (2000 )")
    assert r["no_last_line_end"] == added("Čarobnjak (1939)=tt1\r\nodd line\r\nLast (2)=tt2", "\n" + film + "=tt3\n")
    assert r["equals_and_accents"] == added("", "Ägypten = Egypt (1998)=tt4\n", "Ägypten = Egypt (1998)")
    popups, error_box, after = r["undecodable"]
    assert popups == [] and after["data"] == "Caf\\xe9 (1990)=tt1\n"
    assert error_box[:2] == ["MessageBox", 3] and error_box[2].startswith("'utf-8' codec can't decode byte 0xe9")
    assert ("IMDbZEL error on addToFAV func:  " + error_box[2]) in ok(seen, "add_cases")["printed"]


def test_a_folder_in_place_of_the_file_is_reported(seen):
    r = ok(seen, "folder_in_place")
    assert r["popups"] == []
    assert r["box"] == ["MessageBox", 3, "[Errno 21] Is a directory: '%s'" % FILE]
    assert r["printed"] == ["IMDbZEL error on addToFAV func:  [Errno 21] Is a directory: '%s'" % FILE]


def test_the_screen_adds_its_own_film(seen):
    assert ok(seen, "own_copy")["data"] == "First (2001)=tt1\n"


def test_failed_writes_leave_the_old_file_and_no_temporary_file(seen):
    r = ok(seen, "write_failures")
    for name, error in (("read_only", "[Errno 30] Read-only file system"), ("full", "[Errno 28] No space left")):
        case = r[name]
        assert case["popups"] == [] and case["after"] == case["before"], name
        assert case["box"][:2] == ["MessageBox", 3] and case["box"][2].startswith(error), case
        assert "IMDbZEL error on addToFAV func:  " + case["box"][2] in r["printed"]
    assert r["read_only"]["before"]["data"] == r["full"]["before"]["data"] == "Kept (1)=tt1\nno end=tt2"
    assert r["full"]["after"]["files"] == ["filler", "zelimbdfav.cfg"]
    cannot = r["cannot_create"]
    assert cannot["popups"] == [] and cannot["after"] == {"files": [], "data": None, "mode": None}
    assert cannot["box"] == ["MessageBox", 3, "[Errno 30] Read-only file system: '%s'" % FILE]


def test_the_guide_opens_the_favourites_once_the_file_exists(seen):
    r = ok(seen, "guide_yellow")
    assert r["no_file"] == ["ZELimdbMain", [[2000, "Favorites", "No Favorites yet", "information"]]]
    assert r["listed"] == ["ZELimdbFavorites", [["Night Train (1998)", "tt0000001"]], "Favorites: 1"]
    assert r["removed"] == [[], {"files": ["zelimbdfav.cfg"], "data": "", "mode": "0o644"}]
    assert r["empty"] == ["ZELimdbFavorites", []]


def test_a_failed_removal_is_reported_and_the_entry_stays(seen):
    r = ok(seen, "removal_failures")
    for name, error in (("read_only", "[Errno 30] Read-only file system"), ("full", "[Errno 28] No space left")):
        case = r[name]
        assert case["box"][:2] == ["MessageBox", 3] and case["box"][2].startswith(error), case
        assert case["console"] == ["ZELHbbTVplayer error on removeFromFAV func:  " + case["box"][2]]
        assert case["after"]["data"] == "Kept (1)=tt1\nGone (2)=tt2\n"
        assert case["after"]["files"] == (["filler", "zelimbdfav.cfg"] if name == "full" else ["zelimbdfav.cfg"])
        assert case["listed"] == [["Kept (1)", "tt1"], ["Gone (2)", "tt2"]] and case["count"] == "Favorites: 2"
        assert case["popups"] == []
