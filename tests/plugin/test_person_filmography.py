"""The person screen's keys against a loopback film database: the three views behind green and
yellow, the filmography and picture fetches with their failures, and OK on a film, which
starts a title search (a recorder of the result screen, and once the real one). The scenarios
run in one isolated child (support.details_screen); the tests check what each saw."""
import contextlib

import pytest

from support.details_screen import checked_result, scenarios
from support.film_database import json_answer, slow
from support.recorders import recorder

WAIT = "Please wait a moment..."
CREDITS = {"cast": [{"title": "First Film"}, {"title": "Film (Part 2) - The Return, Again"}, {"title": None}],
           "crew": [{"title": "Directed", "job": "Director"}, {"title": "Directed", "job": "Writer"},
                    {"title": "Produced"}]}


@pytest.fixture(scope="module")
def seen(tmp_path_factory):
    return scenarios(__file__, tmp_path_factory)


@contextlib.contextmanager
def recorded_search(s):
    """The result screen as a recorder of its openings, the real one again afterwards."""
    real = s.plugin.ZELimdbConfirmMovie
    s.plugin.ZELimdbConfirmMovie = recorder("ZELimdbConfirmMovie")
    try:
        yield s.plugin.ZELimdbConfirmMovie
    finally:
        s.plugin.ZELimdbConfirmMovie = real


def open_person(s, person_id, who="cast"):
    s.plugin.createTempdir()
    s.db.persons.setdefault(str(person_id), {"name": "P", "profile_path": None})
    s.host.session.open(s.plugin.ZELimdbPerson, person_id, who)
    s.host.run_pending()
    return s.host.current


def press(s, key):
    s.host.press(key)
    s.host.advance(0.05)


def view(screen):
    return [screen["aGreen"].getText(), screen["aExtra"].getText(),
            [screen[n].instance.isVisible() for n in ("actorMovieList", "actorPicList", "fake")]]


def rows(screen, name):
    return [list(getattr(screen, name)), list(screen[name].l.getList())]


# ---------------------------------------------------------------------------------- scenarios

def scenario_views(s):
    s.db.credits["800"] = CREDITS
    s.db.images["800"] = [{"file_path": "/a.jpg"}]
    screen = open_person(s, 800)
    out = [["start"] + view(screen)]
    for key in ("green", "green", "green", "green", "yellow", "yellow", "green", "yellow", "green", "green"):
        press(s, key)
        out.append([key] + view(screen))
    return {"steps": out, "requests": s.db.seen[1:], "popups": [list(m) for m in screen.cacheDialog.shown_messages],
            "title": screen.getTitle(), "bio": screen["aBio"].getText()}


def scenario_credits(s):
    """The filmography of each case: [rows, widget rows, heading]."""
    s.db.credits.update({"801": CREDITS, "802": CREDITS, "803": {"cast": []},
                         "804": {"cast": [{"title": "A"}, {"id": 9}, {"title": "C"}]}})
    s.db.answers["/3/person/805/movie_credits"] = (200, {"Content-Type": "text/html"}, b"<html>")
    s.db.answers["/3/person/806/movie_credits"] = slow(json_answer(CREDITS), 30)
    out = {}
    for pid, who, name in ((801, "cast", "cast"), (802, "crew", "crew twice"), (803, "cast", "empty"),
                           (804, "cast", "entry without title"), (805, "cast", "not json"), (806, "cast", "silent"),
                           (807, "cast", "not found")):
        screen = open_person(s, pid, who)
        press(s, "green")
        out[name] = rows(screen, "actorMovieList") + [screen["aExtra"].getText()]
        screen.close()
        s.host.run_pending()
    return {"cases": out}


def scenario_credits_refetched_from_scratch(s):
    s.db.credits["808"] = CREDITS
    screen = open_person(s, 808)
    press(s, "green")
    first = rows(screen, "actorMovieList")
    s.db.credits["808"] = {"cast": [{"title": "Only"}]}
    s.db.images["808"] = [{"file_path": "/x.jpg"}]
    press(s, "yellow")
    press(s, "green")
    press(s, "green")
    return {"first": first, "second": rows(screen, "actorMovieList"), "pictures": rows(screen, "actorPicList"),
            "same_object": screen["actorMovieList"].list is screen.actorMovieList}


def scenario_images(s):
    s.db.images["810"] = [{"file_path": "/a.jpg"}, {"file_path": "/b.jpg"}]
    s.pics.add("/t/p/h632/a.jpg", (300, 450))
    screen = open_person(s, 810)
    set_lists = []
    widget = screen["actorPicList"]
    real_set_list = widget.setList
    widget.setList = lambda l: (set_lists.append(list(l)), real_set_list(l))
    press(s, "yellow")
    out = {"listed": rows(screen, "actorPicList") + [screen["aExtra"].getText()], "data": screen.data["profiles"]}
    s.db.answers["/3/person/810/images"] = json_answer({"status_message": "x"}, 500)
    press(s, "yellow")
    out["failed"] = rows(screen, "actorPicList") + [screen["aExtra"].getText(), view(screen)]
    out["set_lists"] = set_lists
    return out


def scenario_film_choice(s):
    with recorded_search(s) as confirm:
        s.plugin.tuplesubstrings.value = ""
        s.db.credits["820"] = CREDITS
        s.db.images["820"] = []
        screen = open_person(s, 820)
        out = {}
        press(s, "ok")                      # no filmography yet: only the pop-up
        out["before"] = [len(confirm.opened), s.plugin.tuplesubstrings.value, s.host.current is screen]
        press(s, "green")
        screen["actorMovieList"].down()
        press(s, "yellow")                  # the picture view: OK still takes the filmography's row
        press(s, "ok")
        found = s.host.current
        out["opened"] = [type(found).__name__, list(confirm.opened), found.callback == screen.fake,
                         s.plugin.tuplesubstrings.value]
        found.close()
        s.host.run_pending()
        out["after"] = [s.host.current is screen] + view(screen)
        screen["actorMovieList"].down()     # the row "None" (a null title) is searched as shown
        press(s, "ok")
        out["none_row"] = s.plugin.tuplesubstrings.value
        s.host.current.close()
        s.host.run_pending()
        out["popups"] = [list(m) for m in screen.cacheDialog.shown_messages]
        return out


def scenario_ok_on_an_empty_filmography(s):
    with recorded_search(s) as confirm:
        s.db.credits["821"] = {"cast": []}
        s.plugin.tuplesubstrings.value = "before"
        screen = open_person(s, 821)
        press(s, "green")
        press(s, "ok")
        return {"opened": list(confirm.opened), "value": s.plugin.tuplesubstrings.value,
                "current": s.host.current is screen,
                "popup": list(screen.cacheDialog.shown_messages[-1])}


def scenario_ok_starts_a_real_title_search(s):
    from support.movie_info import GraphQLServer
    graphql = GraphQLServer()
    try:
        s.plugin.IMDB_GRAPHQL_URL = graphql.url
        graphql.titles({"id": "tt0000042", "titleText": {"text": "First Film"}})
        s.db.credits["830"] = CREDITS
        screen = open_person(s, 830)
        press(s, "green")
        press(s, "ok")
        result = s.host.current
        import json
        asked = [json.loads(r["body"])["variables"]["q"] for r in graphql.requests]
        return {"screen": type(result).__name__, "asked": asked, "found": result["subTitle"].getText()}
    finally:
        graphql.close()


# ---------------------------------------------------------------------------------- checks

def ok(seen, name):
    return checked_result(seen, name, nothing_printed=True)


HIDDEN, FILMS, PICTURES = [False, False, False], [True, False, True], [False, True, True]


def test_green_and_yellow_switch_the_views(seen):
    r = ok(seen, "views")
    steps = r["steps"]
    assert steps[0] == ["start", "Filmography", "Biography", HIDDEN]
    assert steps[1] == ["green", "Biography", "Filmography: 3", FILMS]
    assert steps[2] == ["green", "Filmography", "Biography", HIDDEN]
    assert steps[3] == ["green", "Biography", "Filmography: 3", FILMS]
    assert steps[4] == ["green", "Filmography", "Biography", HIDDEN]
    assert steps[5] == ["yellow", "Biography", "Images: 1", PICTURES]
    assert steps[6] == ["yellow", "Biography", "Images: 1", PICTURES]
    assert steps[7] == ["green", "Filmography", "Biography", HIDDEN]        # not the filmography
    assert steps[8] == ["yellow", "Biography", "Images: 1", PICTURES]
    assert steps[9] == ["green", "Filmography", "Biography", HIDDEN]
    assert steps[10] == ["green", "Biography", "Filmography: 3", FILMS]
    credits, images = "/3/person/800/movie_credits?api_key=KEY", "/3/person/800/images?&api_key=KEY"
    assert r["requests"] == [credits, credits, images, images, images, credits]
    collecting = [1000, "Collecting movies", WAIT, "information"]
    getting = [1000, "Getting images list", WAIT, "information"]
    assert r["popups"] == [collecting, collecting, getting, getting, getting, collecting]
    # The biography labels and the title are the layout step's.
    assert r["title"] == "Actor info: P\n" and r["bio"].endswith("N/A")


def test_the_filmography_rows(seen):
    cases = ok(seen, "credits")["cases"]
    assert cases["cast"] == [["First Film", "Film (Part 2) - The Return, Again", "None"]] * 2 + ["Filmography: 3"]
    assert cases["crew twice"] == [["Directed", "Directed", "Produced"]] * 2 + ["Filmography: 3"]
    assert cases["empty"] == [[], [], "Filmography: 0"]
    # The rows before the entry without a title are shown; the heading has no count.
    assert cases["entry without title"] == [["A"], ["A"], "Filmography"]
    for name in ("not json", "silent", "not found"):
        assert cases[name] == [[], [], "Filmography"], name


def test_each_switch_fetches_the_filmography_anew(seen):
    r = ok(seen, "credits_refetched_from_scratch")
    assert r["first"][0] == ["First Film", "Film (Part 2) - The Return, Again", "None"]
    assert r["second"] == [["Only"], ["Only"]] and r["same_object"]
    assert r["pictures"] == [["/x.jpg"], ["/x.jpg"]]


def test_the_picture_list_and_a_failed_images_request(seen):
    r = ok(seen, "images")
    assert r["listed"] == [["/a.jpg", "/b.jpg"], ["/a.jpg", "/b.jpg"], "Images: 2"]
    assert r["data"] == [{"file_path": "/a.jpg"}, {"file_path": "/b.jpg"}]
    # After a failure the heading has no count and the widget is not given the rows again.
    assert r["failed"][2:] == ["Images", ["Biography", "Images", PICTURES]]
    assert r["set_lists"] == [["/a.jpg", "/b.jpg"]]


def test_ok_searches_the_row_last_selected_in_the_filmography(seen):
    r = ok(seen, "film_choice")
    assert r["before"] == [0, "", True]
    assert r["opened"] == ["ZELimdbConfirmMovie", [[[], {}]], True, "Film (Part 2) - The Return, Again"]
    assert r["after"] == [True, "Biography", "Images: 0", PICTURES]
    assert r["none_row"] == "None"
    searching = [1000, "Searching for IMDb title", "Wait...", "information"]
    assert r["popups"][0] == searching and r["popups"].count(searching) == 3


def test_ok_on_an_empty_filmography_shows_only_the_pop_up(seen):
    r = ok(seen, "ok_on_an_empty_filmography")
    assert r["opened"] == [] and r["value"] == "before" and r["current"]
    assert r["popup"] == [1000, "Searching for IMDb title", "Wait...", "information"]


def test_ok_on_a_film_starts_a_title_search(seen):
    r = ok(seen, "ok_starts_a_real_title_search")
    assert r["screen"] == "ZELimdbConfirmMovie" and r["found"] == "Found: 1"
    assert len(r["asked"]) == 1 and "First Film" in r["asked"][0]
