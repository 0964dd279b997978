"""The title search over loopback HTTP and the result screen that lists its answer."""
import json
import time

import pytest

from support.loopback import answer_head, closed_port_url, scripted_servers, trickle, whole

scripted = pytest.fixture(scripted_servers, name="scripted")


QUERY_LINES = [
    (0, "query SuggestSearch($q: String!) {"),
    (14, "mainSearch(first: 20, options: {searchTerm: $q, type: TITLE}) {"),
    (16, "edges {"), (18, "node {"), (20, "entity {"), (22, "... on Title {"),
    (24, "id"), (24, "titleText { text }"), (24, "releaseYear { year }"),
    (22, "}"), (20, "}"), (18, "}"), (16, "}"), (14, "}"), (12, "}"),
]
QUERY = "\n".join(" " * n + t for n, t in QUERY_LINES)
UA = ("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/120.0.0.0 Safari/537.36")


def closed(screen):
    return not screen.__dict__  # the host empties a screen once it has closed


def search(host, imdb, term):
    imdb.tuplesubstrings.value = term
    return host.open(imdb.ZELimdbConfirmMovie)


def test_request_is_the_services_suggest_search(host, imdb, graphql):
    graphql.titles({"id": "tt1", "titleText": {"text": "X"}})
    search(host, imdb, "  Noć  ")
    assert len(QUERY) == 456
    [req] = graphql.requests
    assert (req["method"], req["path"]) == ("POST", "/")
    headers = {k.lower(): v for k, v in req["headers"].items()}
    assert headers["accept"] == "application/graphql+json, application/json"
    assert headers["content-type"] == "application/json"
    assert headers["user-agent"] == UA
    assert headers["origin"] == imdb.IMDB_ORIGIN == "https://www.imdb.com"
    assert headers["referer"] == "https://www.imdb.com/"
    assert headers["x-imdb-client-name"] == "imdb-web-next-localized"
    # The term goes out exactly as the search text holds it, blanks included.
    expected = {"query": QUERY, "operationName": "SuggestSearch", "variables": {"q": "  Noć  "}}
    assert req["body"] == json.dumps(expected).encode()
    assert list(json.loads(req["body"])) == ["query", "operationName", "variables"]


def test_titles_become_numbered_rows_and_the_count(host, imdb, graphql):
    graphql.titles(
        {"id": "tt0000001", "titleText": {"text": "Night Train"}, "releaseYear": {"year": 1998}},
        {},                                                            # empty entity: number 2 unused
        {"id": "tt0000003", "titleText": {"text": "Žena s ostrova"}},  # no year
        {"titleText": {"text": "No id"}, "releaseYear": None},         # no id, null year object
        {"id": "tt0000005", "releaseYear": {}},                        # no title text, empty year
        {"id": "tt0000006", "titleText": {}, "releaseYear": {"year": None}},  # null year: no year part
    )
    screen = search(host, imdb, "night")
    assert screen.imdbList == [
        ("1.    Night Train (1998)", "", "tt0000001", ""),
        ("3.    Žena s ostrova", "", "tt0000003", ""),
        ("4.    No id", "", "", ""),
        ("5.    Unknown", "", "tt0000005", ""),
        ("6.    Unknown", "", "tt0000006", ""),
    ]
    assert screen["imdbList"].list is screen.imdbList
    texts = host.texts(screen)
    assert texts["subTitle"] == "Found: 5"
    assert (texts["mSearch"], texts["mGotoEPG"]) == ("Manual Search", "Single EPG Search")
    assert screen.getTitle() == "Confirm IMDb title"
    assert screen.skinName == "ZELimdbConfirmMovie"
    keys = screen["actions"]
    assert keys.contexts == ["SetupActions", "DirectionActions", "ListboxActions", "ColorActions", "InputActions"]
    assert (sorted(keys.actions), keys.prio) == (["cancel", "green", "ok", "yellow"], -1)


def test_malformed_entries_are_skipped_not_the_whole_answer(host, imdb, graphql, capsys):
    graphql.answer({"data": {"mainSearch": {"edges": [
        {"node": None},
        {"node": {"entity": {"id": "tt2", "titleText": None}}},
        {"node": {"entity": {"id": "tt3", "titleText": {"text": None}}}},
        {"node": {"entity": {"id": "tt4", "titleText": {"text": "Kept"}, "releaseYear": {"year": 2001}}}},
        "not an edge",
        {"node": {"entity": {"id": "tt6", "titleText": {"text": "Half \ud83d"}}}},  # a lone surrogate
    ]}}})
    screen = search(host, imdb, "x")
    assert screen.imdbList == [("4.    Kept (2001)", "", "tt4", ""), ("6.    Half \ud83d", "", "tt6", "")]
    assert "IMDbZEL" not in capsys.readouterr().out


def test_only_empty_entities_keep_the_screen_open_with_no_rows(host, imdb, graphql):
    graphql.titles(None, {})
    screen = search(host, imdb, "x")
    assert not closed(screen) and screen.imdbList == []
    assert host.texts(screen)["subTitle"] == "Found: 0"


@pytest.mark.parametrize("answer", [
    {}, {"data": {}}, {"data": {"mainSearch": {}}}, {"data": {"mainSearch": {"edges": []}}},
    {"data": {"mainSearch": {"edges": None}}},
])
def test_no_results_close_the_screen_quietly(host, imdb, graphql, capsys, answer):
    graphql.answer(answer)
    screen = search(host, imdb, "nothing")
    assert closed(screen) and host.current is None
    assert "IMDbZEL" not in capsys.readouterr().out


@pytest.mark.parametrize("status, raw", [
    (404, b'{"errors": []}'), (500, b"oops"), (200, b"<html>not json</html>"), (200, b"[1, 2]"),
    (200, b'{"data": {"mainSearch": {"edges": {"node": {}}}}}'),  # results that are no array
])
def test_failed_answers_close_the_screen_after_one_console_line(host, imdb, graphql, capsys, status, raw):
    graphql.answer(raw=raw, status=status)
    screen = search(host, imdb, "x")
    assert closed(screen)
    lines = [l for l in capsys.readouterr().out.splitlines() if l.startswith("IMDbZEL - title search failed")]
    assert len(lines) == 1


def test_dead_server_closes_the_screen_after_one_console_line(host, imdb, monkeypatch, capsys):
    monkeypatch.setattr(imdb, "IMDB_GRAPHQL_URL", closed_port_url("/"))
    screen = search(host, imdb, "x")
    assert closed(screen)
    assert capsys.readouterr().out.count("IMDbZEL - title search failed") == 1


def test_silent_server_times_out_after_ten_seconds(host, imdb, graphql, capsys):
    graphql.answer({"data": {}}, delay=12)
    t0 = time.monotonic()
    screen = search(host, imdb, "slow")
    waited = time.monotonic() - t0
    assert 9.5 <= waited < 11.5
    assert closed(screen)
    assert "IMDbZEL - title search failed" in capsys.readouterr().out


def padded_answer(size):
    """A title-search answer with one title, padded with blanks to `size` bytes."""
    body = json.dumps({"data": {"mainSearch": {"edges": [{"node": {"entity": {
        "id": "tt1", "titleText": {"text": "Edge"}}}}]}}}).encode()
    return body + b" " * (size - len(body))


@pytest.mark.parametrize("size, announced, kept", [
    (4096, True, True),     # at the limit: still an answer
    (4097, True, False),    # past it, by its announced length
    (4097, False, False),   # past it, without a length
])
def test_answer_size_is_bounded_by_the_module_setting(host, imdb, scripted, monkeypatch, capsys,
                                                      size, announced, kept):
    monkeypatch.setattr(imdb, "SEARCH_MAX_BYTES", 4096, raising=False)
    body = padded_answer(size)
    if announced:
        server = scripted(whole(body, Content_Type="application/json"))
    else:
        server = scripted(lambda send: send(answer_head(Connection="close", Content_Type="application/json") + body))
    monkeypatch.setattr(imdb, "IMDB_GRAPHQL_URL", server.url("/"))
    screen = search(host, imdb, "edge")
    failed = capsys.readouterr().out.count("IMDbZEL - title search failed")
    if kept:
        assert screen.imdbList == [("1.    Edge", "", "tt1", "")] and failed == 0
    else:
        assert closed(screen) and failed == 1


def test_the_time_out_bounds_the_whole_request(host, imdb, scripted, monkeypatch, capsys):
    """A server that trickles its answer a byte at a time fails the search when the time-out
    setting has run out, as a dead network does."""
    monkeypatch.setattr(imdb, "SEARCH_TIMEOUT", 1, raising=False)
    body = b'{"data": {}}'
    server = scripted(trickle(body, 0.3, start=answer_head(Content_Length=len(body))))
    monkeypatch.setattr(imdb, "IMDB_GRAPHQL_URL", server.url("/"))
    t0 = time.monotonic()
    screen = search(host, imdb, "slow")
    waited = time.monotonic() - t0
    assert 0.9 <= waited < 2
    assert closed(screen)
    assert capsys.readouterr().out.count("IMDbZEL - title search failed") == 1


def slow_to_guess(encoding, size):
    """A title-search answer of `size` bytes with one title, then a member holding a letter
    outside ASCII, a blank and letters to the end: the client's detector takes time that grows
    with the square of that run (seconds for 16 KB)."""
    def encoded(letters):
        return json.dumps({"data": {"mainSearch": {"edges": [{"node": {"entity": {
            "id": "tt1", "titleText": {"text": "Café Noir"}}}}]}}, "pad": "é " + "a" * letters},
            ensure_ascii=False).encode(encoding)
    return encoded((size - len(encoded(0))) // len("a".encode(encoding)))


@pytest.mark.parametrize("encoding", ["utf-8", "iso-8859-1", "utf-16-le", "utf-8-sig"])
def test_an_answer_without_charset_is_decoded_within_the_time_out(host, imdb, graphql, capsys, encoding):
    graphql.answer(raw=slow_to_guess(encoding, imdb.SEARCH_MAX_BYTES), ctype="application/octet-stream")
    t0 = time.monotonic()
    screen = search(host, imdb, "cafe")
    assert time.monotonic() - t0 < imdb.SEARCH_TIMEOUT
    assert screen.imdbList == [("1.    Café Noir", "", "tt1", "")]
    assert "IMDbZEL" not in capsys.readouterr().out


def test_default_bounds_of_the_search(imdb):
    assert imdb.SEARCH_TIMEOUT == 10 and imdb.SEARCH_MAX_BYTES == 4 * 1024 * 1024


def test_empty_search_text_closes_at_once_without_a_request(host, imdb, graphql):
    screen = search(host, imdb, "")
    assert closed(screen) and graphql.requests == []


def test_an_id_that_is_no_imdb_id_is_searched_as_text(host, imdb, graphql):
    graphql.titles({"id": "tt9", "titleText": {"text": "Nine"}})
    imdb.tuplesubstrings.value = "nine"
    screen = host.open(imdb.ZELimdbConfirmMovie, "nm0001")
    assert len(graphql.requests) == 1 and screen.imdbList[0][2] == "tt9"


def test_yellow_key_searches_a_typed_term_in_a_further_screen(host, imdb, graphql):
    from Screens.VirtualKeyBoard import VirtualKeyBoard
    graphql.titles({"id": "tt1", "titleText": {"text": "First"}})
    first = search(host, imdb, "first")
    host.press("yellow")
    keyboard = host.current
    assert isinstance(keyboard, VirtualKeyBoard)
    assert keyboard.getText() == "first" and keyboard["prompt"].getText() == "IMDb Title Search:"

    graphql.titles({"id": "tt2", "titleText": {"text": "Second"}})
    keyboard.close(" second term ")
    host.run_pending()
    second = host.current
    assert second is not first and isinstance(second, imdb.ZELimdbConfirmMovie)
    assert imdb.tuplesubstrings.value == " second term "
    assert json.loads(graphql.requests[-1]["body"])["variables"]["q"] == " second term "
    assert second.imdbList[0][0] == "1.    Second"

    host.press("cancel")
    host.run_pending()
    assert host.current is first and first.imdbList[0][0] == "1.    First"


@pytest.mark.parametrize("typed", [None, ""])
def test_keyboard_left_without_text_changes_nothing(host, imdb, graphql, typed):
    graphql.titles({"id": "tt1", "titleText": {"text": "First"}})
    first = search(host, imdb, "first")
    host.press("yellow")
    host.current.close(typed)
    host.run_pending()
    assert host.current is first and imdb.tuplesubstrings.value == "first"
    assert len(graphql.requests) == 1


def test_green_key_opens_the_guide_screen_for_the_playing_service(host, imdb, graphql, monkeypatch):
    from Screens.Screen import Screen
    opened = []

    class Guide(Screen):
        def __init__(self, session, service):
            Screen.__init__(self, session)
            opened.append(service)

    monkeypatch.setattr(imdb, "ZELimdbMain", Guide)
    playing = object()
    monkeypatch.setattr(host.nav, "getCurrentlyPlayingServiceReference", lambda: playing)
    graphql.titles({"id": "tt1", "titleText": {"text": "First"}})
    first = search(host, imdb, "first")
    host.press("green")
    assert opened == [playing] and isinstance(host.current, Guide)
    host.current.close()
    host.run_pending()
    assert host.current is first


def test_exit_key_closes(host, imdb, graphql):
    graphql.titles({"id": "tt1", "titleText": {"text": "First"}})
    screen = search(host, imdb, "first")
    host.press("cancel")
    host.run_pending()
    assert closed(screen)
