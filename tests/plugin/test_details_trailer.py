"""The details screen's trailer: looked up in a worker while the screen loads (its result stored
and the wait pop-up stopped on the interface thread), played in the makers' player or, without
that package, in the module's own player. Scenarios run in one isolated child."""
import sys
import threading
import time

import pytest

from support.details_screen import checked_result, scenarios
from support.modules import REPO
from support.recorders import recorder

URL = "http://trailers/nt.mp4"


@pytest.fixture(scope="module")
def seen(tmp_path_factory):
    return scenarios(__file__, tmp_path_factory)


def makers_player(present):
    import Tools
    optional = str(REPO / "standin" / "optional" / "Tools")
    for name in [m for m in sys.modules if m.startswith("Tools.ZELplayer")]:
        del sys.modules[name]
    if present and optional not in Tools.__path__:
        Tools.__path__.append(optional)
    if not present and optional in Tools.__path__:
        Tools.__path__.remove(optional)
    if present:
        from Tools.ZELplayer.zelplayer import ZELplayer
        ZELplayer.opened = []
        return ZELplayer
    return None


def popups(screen):
    return [list(m) for m in screen.cacheDialog.shown_messages]


def start(s, screen):
    """OK on the "Trailer" button, then 20 ms for its timer."""
    screen.indexSelection1 = 2
    s.host.press("ok")
    s.host.advance(0.05)


# ---------------------------------------------------------------------------------- scenarios

def scenario_slow_lookup_then_the_makers_player(s):
    player = makers_player(True)
    s.trailers.GATE = threading.Event()               # the lookup answers only when let
    s.trailers.TRAILERS["tt0000001"] = URL
    screen = s.open()
    out = {"lookup_done_after_loading": list(s.trailers.finished)}
    start(s, screen)                                  # before the lookup has delivered
    out["early"] = [popups(screen)[-1], screen.timer1.isActive(), type(s.host.current).__name__]
    s.trailers.GATE.set()
    while not s.trailers.finished:                    # the worker ends; the interface thread has not run
        time.sleep(0.02)
    time.sleep(0.1)
    out["before_hand_off"] = [screen.trailer_url, screen.cacheDialog.Shown]
    s.settle(screen)
    out["after_hand_off"] = [screen.trailer_url, screen.cacheDialog.Shown, s.trailers.threads]
    start(s, screen)
    out["start_popup"] = popups(screen)[-1]
    out["player"] = [list(v) for v in player.opened]
    out["current"] = type(s.host.current).__name__
    out["popup_after_start"] = screen.cacheDialog.Shown
    out["imdbID"] = s.plugin.imdbID
    return out


def scenario_without_the_makers_player(s):
    makers_player(False)
    player = s.plugin.YouTubePlayer = recorder("YouTubePlayer")
    s.trailers.TRAILERS["tt0000001"] = URL
    screen = s.open()
    s.settle(screen)
    start(s, screen)
    [(args, kwargs)] = player.opened
    ref = args[0]
    return {"ref": [ref.type, ref.flags, ref.getPath(), ref.getName()], "more": [len(args), kwargs],
            "popups": popups(screen)[-1:], "shown": screen.cacheDialog.Shown}


def own_player_failing(error):
    def scenario(s):
        makers_player(False)

        class Failing(recorder("YouTubePlayer")):
            def __init__(self, session, service):
                raise error
        s.plugin.YouTubePlayer = Failing
        s.trailers.TRAILERS["tt0000001"] = URL
        screen = s.open()
        s.settle(screen)
        start(s, screen)
        return {"popups": popups(screen)[-1:], "current": s.host.current is screen}
    return scenario


scenario_own_player_index_error = own_player_failing(IndexError("no such entry"))
scenario_own_player_other_error = own_player_failing(RuntimeError("player broke"))


def address_case(address, imdb_id="tt0000001"):
    def scenario(s):
        player = makers_player(True)
        s.trailers.TRAILERS[imdb_id] = address
        screen = s.open(imdbID=imdb_id)
        s.settle(screen)
        start(s, screen)
        first = popups(screen)[-1]
        s.host.advance(1.1)
        if s.host.current is not screen:
            s.host.current.close()
            s.host.run_pending()
        start(s, screen)
        return {"popups": [first, popups(screen)[-1]], "player": [list(v) for v in player.opened],
                "url": screen.trailer_url, "imdbID": s.plugin.imdbID, "asked": list(s.trailers.asked)}
    return scenario


scenario_address_empty = address_case("")
scenario_address_rtsp = address_case("rtsp://trailers/nt")
scenario_address_upper_case = address_case("HTTP://trailers/nt.mp4")
scenario_address_absent = address_case(None)
scenario_id_not_a_title_id = address_case(URL, "nm0000001")


def scenario_no_imdb_id(s):
    s.trailers.DELAY = 1.0
    screen = s.open(imdbID="")
    s.host.run_pending()
    s.host.advance(0.05)
    return {"asked": list(s.trailers.asked), "shown": screen.cacheDialog.Shown, "url": screen.trailer_url}


def scenario_failed_lookup(s):
    s.trailers.TRAILERS["tt0000001"] = ConnectionError("trailer service down")
    screen = s.open()
    s.settle(screen)
    start(s, screen)
    return {"url": screen.trailer_url, "popup": popups(screen)[-1]}


# ---------------------------------------------------------------------------------- checks

ok = checked_result


FILM_TEXT = "Night Train (1998)"


def test_the_lookup_runs_beside_the_screen_and_hands_its_result_over(seen):
    r = ok(seen, "slow_lookup_then_the_makers_player")
    assert r["lookup_done_after_loading"] == []      # the loading did not wait for the 3 s lookup
    assert r["early"] == [[1000, "No trailer found. ", FILM_TEXT, "information"], False, "ZELimdbMoiveInfo"]
    assert r["before_hand_off"] == ["", True]
    url, shown, threads = r["after_hand_off"]
    assert (url, shown) == (URL, False) and threads != ["MainThread"] and len(threads) == 1


def test_the_makers_player_gets_the_trailer(seen):
    r = ok(seen, "slow_lookup_then_the_makers_player")
    assert r["start_popup"] == [1000, "Starting trailer...", FILM_TEXT, "information"]
    assert r["player"] == [[URL, FILM_TEXT + " - Trailer", 4097, "", "tt0000001", "", "", "Trailer", False]]
    assert r["current"] == "ZELplayer" and r["popup_after_start"] is False and r["imdbID"] == "tt0000001"


def test_without_the_package_the_own_player_plays_it(seen):
    r = ok(seen, "without_the_makers_player")
    assert r["ref"] == [4097, 0, URL, FILM_TEXT + " - Trailer"] and r["more"] == [1, {}]
    # The "Starting trailer..." pop-up ends by its own time.
    assert r["popups"] == [[1000, "Starting trailer...", FILM_TEXT, "information"]] and r["shown"]
    assert r["printed"] == []


@pytest.mark.parametrize("case, lines", [("own_player_index_error", 0), ("own_player_other_error", 1)])
def test_a_failing_own_player_shows_nothing(seen, case, lines):
    r = ok(seen, case)
    assert r["popups"] == [[1000, "Starting trailer...", FILM_TEXT, "information"]] and r["current"]
    assert len(r["printed"]) == lines
    if lines:
        assert r["printed"][0].startswith("IMDbZEL") and "player broke" in r["printed"][0]


NOT_FOUND = [1000, "No trailer found. ", FILM_TEXT, "information"]
STARTING = [1000, "Starting trailer...", FILM_TEXT, "information"]
SORRY = [4000, "Night Train", "No trailer. Sorry!\n", "information"]


@pytest.mark.parametrize("case, first, then", [
    ("address_empty", NOT_FOUND, NOT_FOUND),
    ("address_rtsp", SORRY, SORRY),
    ("address_upper_case", SORRY, SORRY),
])
def test_no_playable_address(seen, case, first, then):
    r = ok(seen, case)
    assert r["popups"] == [first, then] and r["player"] == []


def test_an_absent_address_shows_the_error(seen):
    r = ok(seen, "address_absent")
    assert r["url"] is None and r["player"] == []
    duration, title, message, icon = r["popups"][0]
    assert (duration, title, icon) == (5000, "Night Train", "error") and "NoneType" in message


def test_an_id_that_is_no_title_id_goes_to_the_player_empty(seen):
    r = ok(seen, "id_not_a_title_id")
    assert r["asked"] == ["nm0000001"]
    assert [p[4] for p in r["player"]] == ["", ""] and r["imdbID"] == ""


def test_no_imdb_id_no_lookup(seen):
    r = ok(seen, "no_imdb_id")
    assert r == dict(r, asked=[], shown=False, url="")


def test_a_failed_lookup_is_told_apart_from_no_trailer(seen):
    r = ok(seen, "failed_lookup")
    assert r["url"] == "" and r["popup"] == NOT_FOUND
    assert len(r["printed"]) == 1 and "trailer service down" in r["printed"][0]
