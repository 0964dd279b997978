"""The details screen's keys: the selection frame over two rows of five positions, the film's
functions and the person opener, the credit, exit and "leavePlayer", the title search, and the
screen's own copy of its film. Scenarios run in one isolated child (support.details_screen)."""
import threading

import pytest

from support.details_screen import checked_result, scenarios
from support.recorders import recorder


@pytest.fixture(scope="module")
def seen(tmp_path_factory):
    return scenarios(__file__, tmp_path_factory)


def frame_state(screen):
    mark = screen["selectionMark"].instance
    return [screen.traka, screen.indexSelection1, mark.position().x(), mark.position().y(),
            mark.size().width(), mark.size().height(), screen["description"].getText()]


# ---------------------------------------------------------------------------------- scenarios

def scenario_frame(s):
    screen = s.open()
    steps = {"start": frame_state(screen)}
    for keys in (["right", "right", "right"], ["right"], ["left"] * 4, ["left"], ["up"], ["up"], ["right"],
                 ["down"], ["down"]):
        s.host.keys(*keys)
        steps[" ".join(keys) + " %d" % len(steps)] = frame_state(screen)
    return {"steps": list(steps.items())}


def popups(screen):
    return [list(m) for m in screen.cacheDialog.shown_messages]


def scenario_film_functions(s):
    s.db.movies["tt0000001"] = {"id": 603}
    backdrop = s.plugin.ZELimdbMainBackdrop = recorder("ZELimdbMainBackdrop")
    screen = s.open(mTitle="Film A")
    opened = {}
    for index, name in ((1, "extra"), (3, "backdrop"), (4, "favourites"), (5, "similar")):
        screen.indexSelection1 = index
        s.host.press("ok")
        s.host.run_pending()
        opened[name] = type(s.host.current).__name__
        if s.host.current is not screen:
            s.host.current.close()
            s.host.run_pending()
    return {"opened": opened, "extra": list(s.extra.opened), "jos": list(s.jos.opened),
            "backdrop": list(backdrop.opened), "zanimanje": screen.Zanimanje}


def scenario_similar_without_its_module(s):
    import sys
    screen = s.open()
    sys.modules["Plugins.Extensions.IMDbZEL.jos"] = None
    screen.indexSelection1 = 5
    try:
        s.host.press("ok")
        return {"raised": None}
    except ImportError:
        return {"raised": "ImportError", "current": s.host.current is screen}
    finally:
        del sys.modules["Plugins.Extensions.IMDbZEL.jos"]


def scenario_people(s):
    person = s.plugin.ZELimdbPerson = recorder("ZELimdbPerson")
    for k, name in enumerate(["Ann One", " Bob Two", " Cy Three", " Di Four", "Dora Rector"]):
        s.db.people[name] = {"id": 100 + k, "profile_path": "/p.jpg"}
    s.pics.add("/t/p/w185/p.jpg")
    del s.db.people[" Bob Two"]
    screen = s.open()
    s.settle(screen)
    out = {}
    s.host.press("up")
    for index in (1, 2, 5):
        screen.indexSelection1 = index
        s.host.press("ok")
        popup, before = popups(screen)[-1], len(person.opened)
        s.host.advance(0.05)
        out[index] = {"popup": popup, "opened": person.opened[before:], "zanimanje": screen.Zanimanje}
        if s.host.current is not screen:
            s.host.current.close()
            s.host.run_pending()
    return {"slots": out}


def scenario_director_without_id(s):
    s.plugin.ZELimdbPerson = recorder("ZELimdbPerson")
    screen = s.open(mActors="N/A")
    s.settle(screen)
    s.host.keys("up", "right", "right", "right", "ok")
    s.host.advance(0.05)
    return {"popup": popups(screen)[-1], "current": s.host.current is screen, "timer": screen.timer.isActive()}


def scenario_exit_keys(s):
    s.trailers.GATE = threading.Event()           # the trailer service answers when let
    screen = s.open()
    out = {"shown_while_loading": screen.cacheDialog.Shown}
    s.host.press("cancel")                     # hides the wait pop-up only
    out["after_first_cancel"] = [screen.cacheDialog.Shown, s.host.current is screen]
    s.trailers.GATE.set()
    s.host.run_until(lambda: "tt0000001" in s.trailers.finished, timeout=10)
    s.host.run(0.5)
    s.host.keys("up", "ok")                   # the "Sorry" pop-up (no people were found)
    out["sorry_shown"] = screen.cacheDialog.Shown
    s.host.press("cancel")
    out["after_second_cancel"] = [screen.cacheDialog.Shown, s.host.current is screen]
    s.host.press("cancel")
    s.host.run_pending()
    out["closed"] = not screen.__dict__
    # "leavePlayer" closes at once, also while the wait pop-up is shown.
    s.trailers.GATE = threading.Event()
    second = s.open()
    popup = second.cacheDialog
    out["leave_while_shown"] = popup.Shown
    s.host.press("leavePlayer")
    s.host.run_pending()
    out["left"] = not second.__dict__
    # The pop-up went with the screen, and the late trailer result reaches nothing.
    out["popup_deleted"] = not popup.__dict__
    s.trailers.GATE.set()
    s.host.run_until(lambda: len(s.trailers.finished) == 2, timeout=10)
    s.host.run(0.3)
    out["dialogs_left"] = [type(d).__name__ for d in s.standin.dialogs(s.host.session)]
    return out


def scenario_credit_on_atv(s):
    s.standin.set_family("atv")
    s.plugin.version = "3.1"
    screen = s.open()
    s.settle(screen)
    handled = s.host.press("info")
    return {"handled": handled, "popup": popups(screen)[-1]}


def scenario_no_info_key_on_pli(s):
    screen = s.open()
    s.settle(screen)
    return {"handled": s.host.press("info")}


def scenario_title_search(s):
    from Screens.VirtualKeyBoard import VirtualKeyBoard
    confirm = s.plugin.ZELimdbConfirmMovie = recorder("ZELimdbConfirmMovie")
    s.plugin.tuplesubstrings.value = "Preset"
    screen = s.open()
    s.settle(screen)
    screen.searchIMDB()
    s.host.run_pending()
    keyboard = s.host.current
    out = {"keyboard": isinstance(keyboard, VirtualKeyBoard), "title": keyboard["prompt"].getText(),
           "text": keyboard.getText()}
    keyboard.close(None)
    s.host.run_pending()
    screen.searchReturn("")
    out["after_nothing"] = [s.host.current is screen, s.plugin.tuplesubstrings.value, len(confirm.opened)]
    screen.searchReturn("  Typed, title ")
    s.host.run_pending()
    out["after_text"] = [s.plugin.tuplesubstrings.value, confirm.opened, s.host.current.callback == screen.fake]
    return out


def scenario_keeps_its_own_film(s):
    """A second details screen opened above the first changes the module's film values; the
    first screen's keys still act on its own film."""
    s.db.movies["tt0000001"] = {"id": 1}
    s.db.movies["tt0000002"] = {"id": 2}
    s.trailers.TRAILERS.update({"tt0000001": "http://t/1.mp4", "tt0000002": "http://t/2.mp4"})
    first = s.open(mTitle="First", mYear="2001", imdbID="tt0000001")
    s.settle(first)
    second = s.open(mTitle="Second", mYear="2002", imdbID="tt0000002")
    s.settle(second)
    second.close()
    s.host.run_pending()
    out = {"module": [s.plugin.mTitle, s.plugin.imdbID, s.plugin.tmbdID], "url": first.trailer_url}
    first.indexSelection1 = 1
    s.host.press("ok")
    s.host.run_pending()
    s.host.current.close()
    s.host.run_pending()
    first.indexSelection1 = 2
    s.host.press("ok")
    out["trailer_popup"] = popups(first)[-1]
    out["extra"] = list(s.extra.opened)
    return out


def scenario_dialogs_do_not_pile_up(s):
    counts = []
    for _ in range(3):
        screen = s.open()
        s.settle(screen)
        screen.close()
        s.host.run_pending()
        counts.append(len(s.standin.dialogs(s.host.session)))
    return {"counts": counts}


def scenario_a_closed_screen_is_released(s):
    """Everything of a closed details screen goes once the host lets go of it. The stand-in
    keeps every dialog it made (its record for the tests' overlay reads): dropped here, as the
    host keeps none."""
    import gc
    import weakref
    s.db.movies["tt0000001"] = {"id": 603, "backdrop_path": "/bd.jpg"}
    s.pics.add("/t/p/w1280/bd.jpg", (400, 200))
    s.pics.add("/t/p/w185/p.jpg", (60, 90))
    s.db.people["Ann One"] = {"id": 101, "profile_path": "/p.jpg"}
    s.trailers.TRAILERS["tt0000001"] = "http://trailers/nt.mp4"
    screen = s.open()
    s.settle(screen)
    kept = {"screen": weakref.ref(screen), "popup": weakref.ref(screen.cacheDialog),
            "trailer search": weakref.ref(screen.t)}
    screen.t.join(5)
    screen.close()
    s.host.run_pending()
    del screen
    s.host.session._standin_dialogs.clear()
    gc.collect()
    return {"alive": sorted(name for name, ref in kept.items() if ref() is not None)}


# ---------------------------------------------------------------------------------- checks

ok = checked_result


LOWER, UPPER = "Press up/ok for actor Info", "Press down/ok for movie Info"


def test_the_frame_moves_over_two_rows_without_wrapping(seen):
    steps = [state for _, state in ok(seen, "frame")["steps"]]
    # Until the first arrow key the frame stands where the layout puts it, with the loading's hint.
    assert steps[0] == ["down", 2, 886, 882, 225, 101, LOWER]
    assert steps[1] == ["down", 5, 1640, 882, 225, 101, LOWER]
    assert steps[2] == steps[1]                                   # right at 5: nothing
    assert steps[3] == ["down", 1, 638, 882, 225, 101, LOWER]
    assert steps[4] == steps[3]                                   # left at 1: nothing
    assert steps[5] == ["up", 1, 638, 398, 225, 76, UPPER]
    assert steps[6] == steps[5]                                   # up in the upper row: redrawn in place
    assert steps[7] == ["up", 2, 886, 398, 225, 76, UPPER]
    assert steps[8] == ["down", 2, 886, 882, 225, 101, LOWER]
    assert steps[9] == steps[8]


def test_the_film_functions_open_with_the_films_values(seen):
    r = ok(seen, "film_functions")
    assert r["opened"] == {"extra": "ZELimdbExtraInfo", "backdrop": "ZELimdbMainBackdrop",
                           "favourites": "ZELimdbMoiveInfo", "similar": "ZELimdbJos"}
    assert r["extra"] == [[["603", "movie"], {}]]
    assert r["jos"] == [["603", "Film A", "movie"]]
    assert r["backdrop"] == [[["/tmp/zelimdb/backdrop_slika.jpg"], {}]]
    assert r["zanimanje"] == ""


def test_similar_titles_without_their_module_raise_to_the_host(seen):
    r = ok(seen, "similar_without_its_module")
    assert (r["raised"], r["current"]) == ("ImportError", True)


def test_the_person_opener(seen):
    slots = ok(seen, "people")["slots"]
    wait = "Please wait a moment..."
    assert slots["1"] == {"popup": [1000, "Parsing actor data", wait, "information"],
                          "opened": [[[100, "cast"], {}]], "zanimanje": "cast"}
    assert slots["2"] == {"popup": [2000, "Actor info", "Sorry, no info for this actor.", "information"],
                          "opened": [], "zanimanje": ""}
    assert slots["5"] == {"popup": [1000, "Parsing director data", wait, "information"],
                          "opened": [[[104, "crew"], {}]], "zanimanje": "crew"}


def test_a_director_without_an_id(seen):
    r = ok(seen, "director_without_id")
    assert r["popup"] == [2000, "Director info", "Sorry, no info for this director.", "information"]
    assert r["current"] and not r["timer"]


def test_exit_hides_a_pop_up_first_and_leave_player_closes_at_once(seen):
    r = ok(seen, "exit_keys")
    assert r["shown_while_loading"] and r["after_first_cancel"] == [False, True]
    assert r["sorry_shown"] and r["after_second_cancel"] == [False, True]
    assert r["closed"]
    assert r["leave_while_shown"] and r["left"] and r["popup_deleted"]
    assert r["dialogs_left"] == []


def test_the_credit(seen):
    assert ok(seen, "credit_on_atv")["popup"] == [3000, "IMDb-ZEL v.3.1", "ZEL team for Nivra", "information"]
    assert ok(seen, "no_info_key_on_pli")["handled"] is False


def test_the_title_search(seen):
    r = ok(seen, "title_search")
    assert r["keyboard"] and r["title"] == "IMDb Title Search:" and r["text"] == "Preset"
    assert r["after_nothing"] == [True, "Preset", 0]
    assert r["after_text"] == ["  Typed, title ", [[[], {}]], True]


def test_the_screen_keeps_its_own_film(seen):
    r = ok(seen, "keeps_its_own_film")
    assert r["module"] == ["Second", "tt0000002", "2"]
    assert r["url"] == "http://t/1.mp4"
    assert r["extra"] == [[["1", "movie"], {}]]
    assert r["trailer_popup"] == [1000, "Starting trailer...", "First (2001)", "information"]


def test_no_dialog_is_left_behind(seen):
    assert ok(seen, "dialogs_do_not_pile_up")["counts"] == [0, 0, 0]


def test_a_closed_screen_keeps_nothing_of_its_own(seen):
    # The growth of some 300 bytes per opening is the stand-in's record of every dialog made
    # (the screen and its pop-up, emptied): without it nothing of a closed screen stays.
    assert ok(seen, "a_closed_screen_is_released")["alive"] == []


def test_the_screen_takes_its_values_by_name(imdb, host):
    from support.details_screen import FILM, ORDER
    names = ["title", "cover", "plot", "director", "writer", "rating", "glasova", "genre", "country", "runtime",
             "year", "studio", "released", "rated", "metascore", "actors", "imdbID", "mType"]
    screen = imdb.ZELimdbMoiveInfo(host.session, **dict(zip(names, [FILM[n] for n in ORDER])))
    assert screen.skinName == "ZELimdbMoiveInfo" and screen.traka == "down" and screen.indexSelection1 == 2
    assert screen.trailer_url == "" and not hasattr(screen, "mActorID1")
    assert [k for k in screen if k.startswith("m") or k in ("description", "selectionMark")][:2] == ["mPlot", "mTitle"]
    host.session.deleteDialog(screen.cacheDialog)


def scenario_from_the_title_search(s):
    from support.movie_info import GraphQLServer
    graphql = GraphQLServer()
    try:
        s.plugin.IMDB_GRAPHQL_URL = graphql.url
        s.films.FILMS["tt0000009"] = {"title": "Found Film", "poster": "N/A", "year": "2020", "type": "movie",
                                      "actors": "Ann One", "director": "Dora Rector"}
        s.db.movies["tt0000009"] = {"id": 909}
        graphql.titles({"id": "tt0000009", "titleText": {"text": "Found Film"}})
        s.plugin.tuplesubstrings.value = "found"
        s.host.open(s.plugin.ZELimdbConfirmMovie)
        s.host.press("ok")
        s.host.advance(0.05)
        screen = s.host.current
        s.settle(screen)
        return {"screen": type(screen).__name__, "title": screen["mTitle"].getText(), "tmbdID": s.plugin.tmbdID}
    finally:
        graphql.close()


def test_ok_on_a_found_title_opens_the_filled_details(seen):
    r = ok(seen, "from_the_title_search")
    assert r["screen"] == "ZELimdbMoiveInfo" and r["tmbdID"] == "909"
    assert r["title"] == "\\c000F5FA5Found Film\\c00?????? (2020)"
