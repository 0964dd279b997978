"""OK on a title: the film record's fields become the module's film values and the details
screen opens with them; a result screen opened with an IMDb id hands that id off at once."""
import pytest


FILM = {"title": "Night Train", "poster": "http://pics/nt.jpg", "plot": "A train.", "director": "D. Rector",
        "writer": "W. Riter", "rating": 7.5, "glasova": "1,234", "genre": "Drama", "country": "HR",
        "runtime": "99 min", "year": 1998, "studio": "Studio", "released": "1998-05-01", "rated": "PG",
        "metascore": 70, "actors": "A,B,C", "type": "movie"}
EXPECTED = ("Night Train", "http://pics/nt.jpg", "A train.", "D. Rector", "W. Riter", "7.5", "1,234", "Drama",
            "HR", "99 min", "1998", "Studio", "1998-05-01", "PG", "70", "A,B,C", "tt0000001", "movie")
NAMES = ("mTitle", "mCover", "mPlot", "mDirector", "mWriter", "mRating", "mVotes", "mGenre", "mCountry",
         "mRuntime", "mYear", "mStudio", "mReleased", "mRated", "mMetascore", "mActors", "imdbID", "mType")


def results(host, imdb, graphql, *ids):
    graphql.titles(*[{"id": i, "titleText": {"text": "T%d" % n}} for n, i in enumerate(ids)])
    imdb.tuplesubstrings.value = "term"
    return host.open(imdb.ZELimdbConfirmMovie)


def ok(host):
    host.press("ok")
    host.advance(0.05)  # the hand-off runs from the 20 ms timer


def test_ok_fills_the_film_values_and_opens_the_details(host, imdb, graphql, films, details):
    films.FILMS["tt0000001"] = FILM
    screen = results(host, imdb, graphql, "tt0000001 ")  # a trailing blank is removed
    host.press("ok")
    popup = screen.cacheDialog
    assert popup.shown_messages[-1] == (2000, "Collecting data", "Please wait a moment...", "information")
    assert details.opened == []
    host.advance(0.05)
    assert films.lookups == ["tt0000001"]
    assert details.opened == [EXPECTED]
    assert tuple(getattr(imdb, n) for n in NAMES) == EXPECTED
    assert imdb.odgovor == "True"
    # The result screen stays beneath the details screen.
    assert isinstance(host.current, details) and screen.__dict__


def test_row_chosen_by_the_selection(host, imdb, graphql, films, details):
    films.FILMS["tt2"] = dict(FILM, title="Second")
    screen = results(host, imdb, graphql, "tt1", "tt2")
    screen["imdbList"].setIndex(1)
    ok(host)
    assert films.lookups == ["tt2"] and details.opened[0][0] == "Second"


def test_failing_accessors_take_their_fall_backs(host, imdb, graphql, films, details):
    broken = {k: ValueError(k) for k in FILM if k not in ("title", "poster")}
    films.FILMS["tt1"] = dict(FILM, **broken)
    results(host, imdb, graphql, "tt1")
    ok(host)
    [values] = details.opened
    got = dict(zip(NAMES, values))
    assert got["mYear"] == got["mActors"] == got["mType"] == ""
    for name in ("mPlot", "mDirector", "mWriter", "mRating", "mVotes", "mGenre", "mCountry", "mRuntime",
                 "mStudio", "mReleased", "mRated", "mMetascore"):
        assert got[name] == "N/A"
    assert (got["mTitle"], got["imdbID"]) == ("Night Train", "tt1")


@pytest.mark.callback_errors_ok
def test_failing_poster_ends_the_hand_off_after_the_title(host, imdb, graphql, films, details):
    films.FILMS["tt1"] = FILM
    screen = results(host, imdb, graphql, "tt1")
    ok(host)
    films.FILMS["tt2"] = dict(FILM, title="Other", poster=RuntimeError("no poster"), plot="new plot")
    host.current.close()
    host.run_pending()
    screen.imdbTT = "tt2"
    ok(host)
    assert len(details.opened) == 1
    assert imdb.mTitle == "Other" and imdb.mCover == "http://pics/nt.jpg" and imdb.mPlot == "A train."


@pytest.mark.parametrize("make", ["missing", "raises"])
def test_title_not_found_changes_only_the_id_and_the_answer(host, imdb, graphql, films, details, make):
    films.FILMS["tt1"] = FILM
    screen = results(host, imdb, graphql, "tt1", "tt404")
    ok(host)
    host.current.close()
    host.run_pending()
    if make == "raises":
        films.FAILING["tt404"] = ConnectionError("down")
    screen["imdbList"].setIndex(1)
    ok(host)
    assert imdb.imdbID == "tt404" and imdb.odgovor == "False"
    assert imdb.mTitle == "Night Train" and len(details.opened) == 1
    assert host.current is screen


def test_rows_without_an_imdb_id_hand_nothing_off(host, imdb, graphql, films, details):
    screen = results(host, imdb, graphql, " tt1", "")
    ok(host)
    screen["imdbList"].setIndex(1)
    ok(host)
    assert films.lookups == [] and details.opened == []


def test_opened_with_an_id_hands_it_off_and_closes_itself(host, imdb, graphql, films, details):
    films.FILMS["tt0000001"] = FILM
    screen = host.open(imdb.ZELimdbConfirmMovie, "tt0000001 ")
    assert graphql.requests == []
    assert host.texts(screen)["subTitle"] == "Found: 0"
    assert screen.cacheDialog.shown_messages[-1][1] == "Collecting data"
    host.advance(0.05)
    assert details.opened == [EXPECTED]
    host.run_pending()
    assert isinstance(host.current, details)
    # Its close came while the details were on top: the host carries it out once they close.
    host.current.close()
    host.run_pending()
    assert not screen.__dict__ and host.current is None


def test_opened_with_an_unknown_id_stays_and_tries_again_on_ok(host, imdb, graphql, films, details):
    screen = host.open(imdb.ZELimdbConfirmMovie, "tt0000404")
    host.advance(0.05)
    assert host.current is screen and screen.imdbList == []
    ok(host)
    assert films.lookups == ["tt0000404", "tt0000404"] and details.opened == []


def test_details_screen_takes_exactly_eighteen_values(host, imdb):
    with pytest.raises(TypeError):
        imdb.ZELimdbMoiveInfo(host.session, *EXPECTED[:17])
