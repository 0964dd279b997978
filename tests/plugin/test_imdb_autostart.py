"""A name handed over from outside: cleaned into the search text, announced, searched."""
import pytest


CLEANING = [
    ("Mr. Smith (1997) - Part 1, HD", "Mr Smith "),
    ("  Harbour Lights  ", "Harbour Lights"),
    ("Night Train - The Return", "Night Train"),
    ("Cross-Town - The Sequel", "Cross-Town"),
    ("Smith, Jones and Sons", "Smith"),
    ("A.B.C. Affair (2018)", "ABC Affair "),
    ("Title - Sub (2020)", "Title"),
    ("Film (Part - 2)", "Film "),
    ("Part 1 .- Part 2", "Part 1"),
    ("Film .", "Film "),
    ("News: Evening Edition", "News: Evening Edition"),
    ("Day-Trip -Night", "Day-Trip -Night"),
    ("(Live) Concert", ""),
    ("...", ""),
    ("   ", ""),
    ("\u2003Zagreb\u00a0(HR)\t", "Zagreb\u00a0"),
]


@pytest.mark.parametrize("name, term", CLEANING)
def test_name_is_cleaned_into_the_search_text(host, imdb, graphql, name, term):
    graphql.titles({"id": "tt1", "titleText": {"text": "X"}})
    host.open(imdb.ZELimdbAutoStart, name)
    assert imdb.tuplesubstrings.value == term


def test_announces_the_term_then_opens_the_result_screen_and_closes(host, imdb, graphql):
    graphql.titles({"id": "tt1", "titleText": {"text": "Night Train"}})
    start = host.open(imdb.ZELimdbAutoStart, "Night Train - Part 2")
    popup = start.cacheDialog
    assert popup.shown_messages == [(1000, "Searching for IMDb title", "Night Train ... Wait...", "information")]
    assert graphql.requests == []
    host.advance(0.03)  # the hand-over runs 20 ms after the layout
    host.run_pending()
    result = host.current
    assert isinstance(result, imdb.ZELimdbConfirmMovie)
    assert result.imdbList == [("1.    Night Train", "", "tt1", "")]
    assert popup.Shown  # the 1000 ms pop-up is still up
    # Its close came while the result screen was on top: the host carries it out when the
    # result screen is left, so leaving that shows no auto-start screen.
    host.press("cancel")
    host.run_pending()
    assert not result.__dict__ and not start.__dict__ and host.current is None


def test_no_name_keeps_the_previous_term(host, imdb, graphql):
    graphql.titles({"id": "tt1", "titleText": {"text": "X"}})
    imdb.tuplesubstrings.value = "earlier"
    start = host.open(imdb.ZELimdbAutoStart)
    assert start.cacheDialog.shown_messages[0][2] == "earlier ... Wait..."
    host.advance(0.03)
    assert graphql.requests and '"q": "earlier"' in graphql.requests[0]["body"].decode()


def test_name_that_cleans_to_nothing_opens_a_result_screen_that_closes(host, imdb, graphql):
    imdb.tuplesubstrings.value = "earlier"
    start = host.open(imdb.ZELimdbAutoStart, "   ")
    assert imdb.tuplesubstrings.value == ""
    assert start.cacheDialog.shown_messages[0][2] == " ... Wait..."
    host.advance(0.03)
    host.run_pending()
    assert graphql.requests == [] and host.current is None
