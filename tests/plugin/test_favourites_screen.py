"""The favourites screen ZELimdbFavorites over a real favourites file (FAVORITESfile pointed at a
temporary file): the list and its count, OK (the film hand-off with the stored id), green (the
removal, from the file as it is at that moment), yellow (the guide screen) and exit."""
import os

import pytest

from support.movie_info import SERVICE
from support.recorders import recorder

RECORD = {"title": "Night Train", "poster": "N/A", "plot": "A train.", "year": 1998, "actors": "A,B",
          "type": "movie"}
THREE = "Alpha (2001)=tt0000001\nBeta (2002)=tt0000002\nGamma (2003)=tt0000003\n"


@pytest.fixture
def favourites(host, imdb, details, films, tmp_path, monkeypatch):
    """open_favourites(content bytes or text, or None for no file) -> the screen over that file.
    `.path` is the file; the details screen is a recorder (details.opened)."""
    path = tmp_path / "zelimbdfav.cfg"
    monkeypatch.setattr(imdb, "FAVORITESfile", str(path))

    def open_favourites(content):
        if content is not None:
            path.write_bytes(content if isinstance(content, bytes) else content.encode("utf-8"))
        return host.open(imdb.ZELimdbFavorites)

    open_favourites.path = path
    return open_favourites


def rows(screen):
    return list(screen.favList), screen["favList"].l.getList() is screen.favList


def count(host, screen):
    return host.texts(screen)["subTitle"]


def select(screen, index):
    screen["favList"].moveToIndex(index)


def ok(host):
    host.press("ok")
    host.advance(0.05)  # the hand-off runs from the 20 ms timer


def test_layout_lists_the_file_in_order_with_its_count(host, imdb, favourites, monkeypatch):
    monkeypatch.setattr(imdb, "_", lambda text: "<%s>" % text)
    screen = favourites(THREE)
    assert rows(screen) == ([("Alpha (2001)", "tt0000001"), ("Beta (2002)", "tt0000002"),
                             ("Gamma (2003)", "tt0000003")], True)
    texts = host.texts(screen)
    assert (texts["subTitle"], texts["epgSearch"], texts["remove"]) == (
        "<Favorites>: 3", "<EPG Search>", "<Remove from Favorites>")
    assert screen.instance.getTitle() == "<My Favorites>" and screen.skinName == "ZELimdbFavorites"
    amap = screen["actions"]
    assert amap.contexts == ["SetupActions", "DirectionActions", "ListboxActions", "ColorActions",
                             "InputActions"] and amap.prio == -1
    assert sorted(amap.actions) == ["cancel", "green", "ok", "yellow"]


@pytest.mark.parametrize("content, listed", [
    # The name ends at the last "=": titles may hold one, ids never do.
    ("A = B (1999)=tt1\n", [("A = B (1999)", "tt1")]),
    ("Čarobnjak Öz (1939)=tt0032138\n", [("Čarobnjak Öz (1939)", "tt0032138")]),
    # The id is stripped (blanks, a carriage return); the name is kept as it is.
    (" Spaced (2000) =  tt2 \r\nCR (2001)=tt3\r\n", [(" Spaced (2000) ", "tt2"), ("CR (2001)", "tt3")]),
    ("First (1)=tt1\nLast (2)=tt2", [("First (1)", "tt1"), ("Last (2)", "tt2")]),
    # A line without "=" is listed without its line end and with no id.
    ("no separator\r\nX (3)=tt3\n", [("no separator", ""), ("X (3)", "tt3")]),
    ("", []),
])
def test_lines_become_name_and_id_pairs(host, favourites, content, listed):
    screen = favourites(content)
    assert rows(screen) == (listed, True)
    assert count(host, screen) == "Favorites: %d" % len(listed)


def test_without_a_file_the_list_and_count_stay_empty(host, favourites):
    screen = favourites(None)
    assert rows(screen) == ([], True) and count(host, screen) == ""


@pytest.mark.parametrize("make", ["undecodable", "folder"])
def test_a_file_that_cannot_be_read_lists_nothing_with_one_console_line(host, favourites, capsys, make):
    if make == "folder":
        favourites.path.mkdir()
        screen = favourites(None)
    else:
        screen = favourites(b"Caf\xe9 (1990)=tt1\n")
    assert rows(screen) == ([], True) and count(host, screen) == "Favorites: 0"
    lines = [l for l in capsys.readouterr().out.splitlines() if "favourites file" in l]
    assert len(lines) == 1 and lines[0].startswith("IMDbZEL - cannot read the favourites file %s: "
                                                   % favourites.path)


def test_ok_hands_the_stored_id_off_and_stays_below_the_details(host, imdb, favourites, films, details):
    films.FILMS["tt0000002"] = dict(RECORD, plot=ValueError("no plot"))
    screen = favourites(THREE.replace("=tt0000002", "= tt0000002\r"))
    select(screen, 1)
    host.press("ok")
    assert screen.cacheDialog.shown_messages == [(2000, "Collecting data", "Please wait a moment...", "information")]
    assert details.opened == []
    host.advance(0.05)
    assert films.lookups == ["tt0000002"] and screen.movieID == imdb.imdbID == "tt0000002"
    [values] = details.opened
    assert values[:3] == ("Night Train", "N/A", "N/A") and values[10] == "1998" and values[16:] == (
        "tt0000002", "movie")
    assert imdb.odgovor == "True"
    assert isinstance(host.current, details) and screen.__dict__


def test_a_title_with_an_equals_sign_opens(host, imdb, favourites, films, details):
    films.FILMS["tt7"] = RECORD
    favourites("2 + 2 = 4 (2010)=tt7\n")
    ok(host)
    assert films.lookups == ["tt7"] and len(details.opened) == 1


@pytest.mark.parametrize("content, lookups", [
    ("", []),                       # OK on an empty list: no pop-up, nothing asked
    ("no separator\n", []),         # no id: no film record is asked
    ("Lost (1)=xx404\n", ["xx404"]),  # asked as stored, not found
])
def test_ok_that_opens_nothing(host, imdb, favourites, films, details, content, lookups):
    screen = favourites(content)
    ok(host)
    assert films.lookups == lookups and details.opened == [] and host.current is screen
    assert len(screen.cacheDialog.shown_messages) == (1 if content else 0)
    if lookups:
        assert imdb.imdbID == "xx404" and imdb.odgovor == "False"


@pytest.mark.parametrize("broken", ["title", "poster"])
def test_a_record_without_title_or_poster_ends_with_one_console_line(host, imdb, favourites, films, details,
                                                                     capsys, broken):
    films.FILMS["tt1"] = dict(RECORD, **{broken: RuntimeError("gone")})
    screen = favourites("A (1)=tt1\n")
    ok(host)
    assert details.opened == [] and host.current is screen
    lines = [l for l in capsys.readouterr().out.splitlines() if l.startswith("IMDbZEL")]
    assert lines == ["IMDbZEL - the film record of tt1 gives no title or poster: gone"]


def test_green_removes_the_selected_entry_from_the_file(host, imdb, favourites, monkeypatch):
    monkeypatch.setattr(imdb, "_", lambda text: "<%s>" % text)
    screen = favourites(THREE)
    os.chmod(favourites.path, 0o640)
    listed = screen.favList
    select(screen, 1)
    host.press("green")
    assert favourites.path.read_text() == "Alpha (2001)=tt0000001\nGamma (2003)=tt0000003\n"
    assert os.stat(favourites.path).st_mode & 0o7777 == 0o640
    assert rows(screen) == ([("Alpha (2001)", "tt0000001"), ("Gamma (2003)", "tt0000003")], True)
    assert screen.favList is listed and screen.serviceName == "Beta (2002)"
    assert count(host, screen) == "<Favorites>: 2"
    assert screen.cacheDialog.shown_messages == [(2000, "Beta (2002)", "<was removed from the favorites>",
                                                 "information")]
    assert sorted(os.listdir(favourites.path.parent)) == ["zelimbdfav.cfg"]


def test_removing_the_last_entry_leaves_an_empty_file(host, favourites):
    screen = favourites("Only (1)=tt1\n")
    host.press("green")
    assert favourites.path.read_bytes() == b"" and rows(screen) == ([], True)
    assert count(host, screen) == "Favorites: 0"
    host.press("green")  # nothing left to remove
    assert len(screen.cacheDialog.shown_messages) == 1


def test_the_rewrite_stores_ids_stripped_and_other_lines_as_they_were(host, favourites):
    favourites(" Spaced (1) =  tt1 \r\nodd line\r\nGone (2)=tt2\nLast (3)=tt3")
    host.press("green")
    assert favourites.path.read_bytes() == b"odd line\r\nGone (2)=tt2\nLast (3)=tt3\n"


def test_the_removal_starts_from_the_file_as_it_is_now(host, favourites):
    screen = favourites(THREE)
    # Meanwhile another screen removed Alpha and a details screen added Delta.
    favourites.path.write_text("Beta (2002)=tt0000002\nGamma (2003)=tt0000003\nDelta (2004)=tt0000004\n")
    select(screen, 2)
    host.press("green")
    assert favourites.path.read_text() == "Beta (2002)=tt0000002\nDelta (2004)=tt0000004\n"
    assert [name for name, _ in screen.favList] == ["Beta (2002)", "Delta (2004)"]
    # An entry that is no longer in the file: nothing is written, the list shows the file.
    select(screen, 0)
    favourites.path.write_text("Delta (2004)=tt0000004\n")
    host.press("green")
    assert favourites.path.read_text() == "Delta (2004)=tt0000004\n"
    assert rows(screen) == ([("Delta (2004)", "tt0000004")], True) and count(host, screen) == "Favorites: 1"
    assert len(screen.cacheDialog.shown_messages) == 1


def test_a_file_that_cannot_be_read_at_removal_is_not_written(host, favourites, capsys):
    screen = favourites(THREE)
    favourites.path.write_bytes(b"Caf\xe9 (1990)=tt1\n")
    host.press("green")
    assert favourites.path.read_bytes() == b"Caf\xe9 (1990)=tt1\n"
    assert len(screen.favList) == 3 and screen.cacheDialog.shown_messages == []
    box = host.current
    assert type(box).__name__ == "MessageBox" and box.type == box.TYPE_ERROR
    assert box.text.startswith("'utf-8' codec can't decode byte 0xe9")
    lines = [l for l in capsys.readouterr().out.splitlines() if "removeFromFAV" in l]
    assert lines == ["ZELHbbTVplayer error on removeFromFAV func:  " + box.text]


def test_yellow_opens_the_guide_for_the_playing_service_above(host, imdb, favourites, monkeypatch):
    from enigma import eServiceReference
    guide = recorder("ZELimdbMain")
    monkeypatch.setattr(imdb, "ZELimdbMain", guide)
    host.nav.playService(eServiceReference(SERVICE))
    screen = favourites(THREE)
    host.press("yellow")
    [((ref,), kwargs)] = guide.opened
    assert ref == eServiceReference(SERVICE) and kwargs == {}
    assert host.current is guide.instances[0]
    host.current.close()
    host.run_pending()
    assert host.current is screen


def test_exit_closes_with_no_value_and_leaves_nothing_behind(host, imdb, favourites, films, details):
    films.FILMS["tt0000001"] = RECORD
    closed = []
    favourites.path.write_text(THREE)
    host.session.openWithCallback(lambda *v: closed.append(v), imdb.ZELimdbFavorites)
    host.run_pending()
    host.press("ok")  # the hand-off is pending when the screen closes
    host.press("cancel")
    host.advance(0.05)
    assert closed == [()] and details.opened == []
    assert host.standin.dialogs(host.session) == []


@pytest.mark.parametrize("index", [0, 1])
def test_removing_one_of_two_equal_entries_keeps_the_other(host, favourites, index):
    screen = favourites("Twice (1)=tt1\nTwice (1)=tt1\nOther (2)=tt2\n")
    select(screen, index)
    host.press("green")
    assert favourites.path.read_text() == "Twice (1)=tt1\nOther (2)=tt2\n"
    assert rows(screen) == ([("Twice (1)", "tt1"), ("Other (2)", "tt2")], True)
    assert count(host, screen) == "Favorites: 2"
