"""The person screen against a loopback film database and picture server: its construction,
the person record and photo of its layout step with every failure road, the picture list's
cursor, the way in from the details screen and the clean-up when it closes. The scenarios run
in one isolated child (support.details_screen); the tests check what each saw."""
import os
import time

import pytest

from support.details_screen import picture, checked_result, scenarios
from support.film_database import json_answer, slow

BLUE, WHITE = "\\c000F5FA5", "\\c00??????"
NO_PHOTO = "/usr/lib/enigma2/python/Plugins/Extensions/IMDbZEL/skin/images/nocover.jpg"
PHOTO = "/tmp/zelimdb/personinfo.jpg"
CHOSEN = "/tmp/zelimdb/image.jpg"
# What the host's screen holds of its own.
BASE_ITEMS = ("Title", "ScreenPath")
LABELS = ["aTMDBid", "aName", "aInfo", "aBirth", "aBio", "aOther", "aExtra", "aGreen", "aYellow"]
RECORD = {"name": "Ann One", "birthday": "1950-01-02", "deathday": "2020-03-04", "place_of_birth": "Zagreb, Croatia",
          "biography": "Born and raised.", "imdb_id": "nm0000501", "homepage": "http://ann.example",
          "profile_path": "/ann.jpg"}


@pytest.fixture(scope="module")
def seen(tmp_path_factory):
    return scenarios(__file__, tmp_path_factory)


def open_person(s, person_id, who="cast", folder=True):
    """The person screen as the details screen opens it, in the temporary folder that the
    details loading makes."""
    if folder:
        s.plugin.createTempdir()
    s.plugin.IMDB_PERSON_SITE = "http://imdb.test"
    s.host.session.open(s.plugin.ZELimdbPerson, person_id, who)
    s.host.run_pending()
    return s.host.current


def observe(s, screen):
    shown = {name: screen[name].instance.isVisible() for name in ("fake", "actorMovieList", "actorPicList")}
    return {"title": screen.getTitle(), "texts": {k: screen[k].getText() for k in LABELS}, "shown": shown,
            "photos": [picture(p) for p in screen["aCover"].instance.pixmaps_set],
            "has_data": hasattr(screen, "data"), "requests": s.db.seen, "picture_requests": s.pics.seen}


def file_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read().hex()[:40]
    except OSError as e:
        return type(e).__name__


# ---------------------------------------------------------------------------------- scenarios

def scenario_full_record_of_crew(s):
    s.db.persons["501"] = RECORD
    s.pics.add("/t/p/h632/ann.jpg", (421, 632))
    screen = open_person(s, 501, "crew")
    return dict(observe(s, screen), ids=[screen.personTMDBid, screen.personWHO], data=screen.data["name"])


def scenario_living_cast_member_with_nulls(s):
    s.db.persons["502"] = dict(RECORD, deathday=None, birthday=None, homepage=None)
    s.pics.add("/t/p/h632/ann.jpg", (421, 632))
    return observe(s, open_person(s, "502"))


def scenario_missing_fields_and_other_role(s):
    s.db.persons["503"] = {"name": "Only Name", "profile_path": None}
    return observe(s, open_person(s, 503, "director"))


def scenario_profile_path_not_a_text(s):
    s.db.persons["504"] = dict(RECORD, profile_path=17)
    return observe(s, open_person(s, 504))


def scenario_failing_person_requests(s):
    s.plugin.TMDB_MAX_BYTES = 2000
    answers = {"not found": None, "server error": json_answer({"status_message": "x"}, 500),
               "not json": (200, {"Content-Type": "text/html"}, b"<html>busy</html>"),
               "too big": json_answer(dict(RECORD, biography="x" * 5000)),
               "silent": slow(json_answer(RECORD), 30)}
    out = {}
    for k, (name, answer) in enumerate(answers.items()):
        path = "/3/person/%d" % (600 + k)
        if answer is not None:
            s.db.answers[path] = answer
        start = time.monotonic()
        screen = open_person(s, 600 + k)
        out[name] = dict(observe(s, screen), seconds=time.monotonic() - start)
        s.db.server.seen.clear()
        screen.close()
        s.host.run_pending()
    return {"roads": out}


def scenario_photo_download_fails(s):
    """A cut-off photo: the fallback is shown and the photo of an earlier person screen stays."""
    s.db.persons["505"] = RECORD
    s.db.persons["506"] = dict(RECORD, profile_path="/cut.jpg")
    s.pics.add("/t/p/h632/ann.jpg", (421, 632))
    s.pics.cut("/t/p/h632/cut.jpg")
    first = open_person(s, 505)
    before = file_bytes(PHOTO)
    first.close()
    s.host.run_pending()
    second = open_person(s, 506)
    return dict(observe(s, second), same_file=file_bytes(PHOTO) == before, folder=sorted(os.listdir("/tmp/zelimdb")))


def scenario_photo_over_the_pixel_limit(s):
    s.db.persons["508"] = RECORD
    s.pics.add("/t/p/h632/ann.jpg", (1200, 1200), "RGB", "PNG")
    s.plugin.PICTURE_MAX_PIXELS = 1000 * 1000
    s.plugin.obrisiTMP()
    return dict(observe(s, open_person(s, 508)), folder=sorted(os.listdir("/tmp/zelimdb")))


def scenario_each_step_has_its_own_budget(s):
    """Every answer trickles a byte every 0.3 s: the layout step and then the filmography's
    step each end with a budget of 1.5 s of their own."""
    from support.loopback import ScriptedServer, answer_head, trickle
    server = ScriptedServer(trickle(b"x" * 1000, 0.3, start=answer_head(Content_Length=1000)))
    s.plugin.reqTMDB = server.url("/3/")
    s.plugin.LOADING_BUDGET = 1.5
    try:
        start = time.monotonic()
        screen = open_person(s, 509)
        layout = time.monotonic() - start
        s.host.press("green")
        start = time.monotonic()
        s.host.advance(0.05)
        filmography = time.monotonic() - start
        return dict(observe(s, screen), layout=layout, filmography=filmography, asked=server.requests)
    finally:
        server.close()


def scenario_no_picture_folder(s):
    s.db.persons["507"] = RECORD
    s.pics.add("/t/p/h632/ann.jpg", (421, 632))
    s.plugin.obrisiTMP()
    return observe(s, open_person(s, 507, folder=False))


def scenario_picture_cursor(s):
    from enigma import eListbox
    s.db.persons["510"] = RECORD
    s.db.images["510"] = [{"file_path": "/a.jpg"}, {"file_path": "/b.jpg"}, {"file_path": "/gone.jpg"},
                          {"file_path": "/cut.jpg"}, {"file_path": "/page.jpg"}]
    s.pics.add("/t/p/h632/ann.jpg", (421, 632))
    s.pics.add("/t/p/h632/a.jpg", (300, 450))
    s.pics.add("/t/p/h632/b.jpg", (200, 300))
    s.pics.cut("/t/p/h632/cut.jpg")
    s.pics.server.routes["/t/p/h632/page.jpg"] = (200, {"Content-Type": "text/html"}, b"<html>moved</html>")
    screen = open_person(s, 510)
    # A link planted at the shared file's name gives way; the file it names stays as it was.
    with open("/tmp/planted-target", "wb") as f:
        f.write(b"keep")
    os.symlink("/tmp/planted-target", CHOSEN)
    widget = screen["actorPicList"]
    calls = []
    screen.selectionChanged = lambda: (calls.append(widget.getCurrent()), type(screen).selectionChanged(screen))
    widget.onSelectionChanged[:] = [screen.selectionChanged]
    s.host.press("yellow")
    s.host.advance(0.05)
    steps = {"listed": [len(screen["aCover"].instance.pixmaps_set), file_bytes(CHOSEN)[:8]]}
    for name in ("second", "gone", "cut", "page", "back to first"):
        if name == "back to first":
            widget.instance.moveSelection(eListbox.moveTop)
        else:
            widget.instance.moveSelection(eListbox.moveDown)
        steps[name] = [picture(p) for p in screen["aCover"].instance.pixmaps_set][-1]
        steps[name + " file"] = file_bytes(CHOSEN)[:8]
        steps[name + " count"] = len(screen["aCover"].instance.pixmaps_set)
    return {"calls": calls, "steps": steps, "pictures": s.pics.seen, "target": file_bytes("/tmp/planted-target"),
            "link": os.path.islink(CHOSEN)}


def scenario_empty_picture_list(s):
    s.db.persons["511"] = RECORD
    s.db.images["511"] = []
    s.pics.add("/t/p/h632/ann.jpg", (421, 632))
    screen = open_person(s, 511)
    s.host.press("yellow")
    s.host.advance(0.05)
    screen.selectionChanged()
    return dict(observe(s, screen), rows=list(screen["actorPicList"].list))


def scenario_from_the_details_screen(s):
    for k, name in enumerate(["Ann One", " Bob Two", " Cy Three", " Di Four", "Dora Rector"]):
        s.db.people[name] = {"id": 700 + k, "profile_path": "/p.jpg"}
    s.pics.add("/t/p/w185/p.jpg")
    s.pics.add("/t/p/h632/ann.jpg", (421, 632))
    s.db.persons["704"] = dict(RECORD, name="Dora Rector")
    s.plugin.IMDB_PERSON_SITE = "http://imdb.test"
    details = s.open()
    s.settle(details)
    s.host.keys("up", "right", "right", "right", "ok")
    s.host.advance(0.05)
    # The person screen opens once its record has come; on a loaded or emulated machine that can
    # take longer than the 20 ms timer.
    s.host.run_until(lambda: type(s.host.current).__name__ == "ZELimdbPerson", timeout=30)
    screen = s.host.current
    return dict(observe(s, screen), screen=type(screen).__name__, ids=[screen.personTMDBid, screen.personWHO])


def scenario_empty_id(s):
    s.plugin.createTempdir()
    screen = s.host.session.open(s.plugin.ZELimdbPerson, "", "cast")
    built = {"items": sorted(k for k in screen.keys() if k not in BASE_ITEMS),
             "timers": [hasattr(screen, t) for t in ("timer", "timer2", "timer3")],
             "lists": [screen.actorMovieList, screen.actorPicList], "popup": type(screen.cacheDialog).__name__,
             "ids": [screen.personTMDBid, screen.personWHO]}
    s.host.run_pending()
    return {"built": built, "closed": not screen.__dict__, "dialogs": [type(d).__name__ for d in s.standin.dialogs()]}


def scenario_cancel_cleans_up(s):
    s.db.persons["520"] = RECORD
    s.db.images["520"] = [{"file_path": "/a.jpg"}]
    counts = []
    for key in ("yellow", "green", "ok"):
        screen = open_person(s, 520)
        popup = screen.cacheDialog
        s.host.press(key)
        s.host.press("cancel")
        s.host.run_pending()
        s.host.advance(0.1)
        counts.append({"closed": not screen.__dict__, "popup_deleted": not popup.__dict__,
                       "dialogs": len(s.standin.dialogs())})
    return {"counts": counts, "requests": s.db.seen}


# ---------------------------------------------------------------------------------- checks

def ok(seen, name):
    return checked_result(seen, name, nothing_printed=True)


def test_a_full_record_of_a_crew_member(seen):
    r = ok(seen, "full_record_of_crew")
    assert r["ids"] == ["501", "crew"] and r["data"] == "Ann One"
    assert r["title"] == "Crew info: Ann One\n"
    t = r["texts"]
    assert t["aName"] == "Ann One\n"
    assert t["aBirth"] == (BLUE + "Born: " + WHITE + "1950-01-02 " + BLUE + "in " + WHITE + "Zagreb, Croatia\n"
                           + BLUE + "Died: " + WHITE + "2020-03-04")
    assert t["aBio"] == BLUE + "Biography: \n" + WHITE + "Born and raised.\n"
    assert t["aOther"] == (BLUE + "IMDb ID: " + WHITE + "http://imdb.test/name/nm0000501\n"
                           + BLUE + "Homepage: " + WHITE + "http://ann.example")
    assert [t[k] for k in ("aTMDBid", "aInfo", "aExtra", "aGreen", "aYellow")] == ["", "", "Biography",
                                                                                   "Filmography", "Images"]
    assert r["shown"] == {"fake": False, "actorMovieList": False, "actorPicList": False}
    assert r["photos"] == [{"path": PHOTO, "cached": False, "size": [421, 632]}]
    assert r["requests"] == ["/3/person/501?api_key=KEY&language=en-US"]
    assert r["picture_requests"] == ["/t/p/h632/ann.jpg"]


def test_a_living_cast_member_with_null_fields(seen):
    r = ok(seen, "living_cast_member_with_nulls")
    assert r["title"] == "Actor info: Ann One\n"
    t = r["texts"]
    assert t["aBirth"] == BLUE + "Born: " + WHITE + "None\n" + BLUE + "Place of birth: " + WHITE + "Zagreb, Croatia"
    assert t["aOther"].endswith(BLUE + "Homepage: " + WHITE + "None")
    assert r["photos"][0]["path"] == PHOTO


def test_missing_fields_and_a_null_photo(seen):
    r = ok(seen, "missing_fields_and_other_role")
    assert r["title"] == "Actor info: Only Name\n"
    t = r["texts"]
    assert t["aBirth"] == BLUE + "Born: " + WHITE + "N/A\n" + BLUE + "Place of birth: " + WHITE + "N/A"
    assert t["aBio"] == BLUE + "Biography: \n" + WHITE + "N/A"
    assert t["aOther"] == (BLUE + "IMDb ID: " + WHITE + "http://imdb.test/name/N/A\n"
                           + BLUE + "Homepage: " + WHITE + "N/A")
    assert [p["path"] for p in r["photos"]] == [NO_PHOTO] and r["picture_requests"] == []
    r = ok(seen, "profile_path_not_a_text")
    assert [p["path"] for p in r["photos"]] == [NO_PHOTO] and r["picture_requests"] == []
    assert r["texts"]["aName"] == "Ann One\n"


def test_a_failing_person_request_shows_the_fallbacks(seen):
    roads = ok(seen, "failing_person_requests")["roads"]
    assert set(roads) == {"not found", "server error", "not json", "too big", "silent"}
    for name, r in roads.items():
        assert r["title"] == "Actor info: N/A", name
        assert not r["has_data"], name
        t = r["texts"]
        assert t["aName"] == "N/A" and t["aTMDBid"] == t["aInfo"] == ""
        assert t["aBirth"] == BLUE + "Born: " + WHITE + "N/A\n" + BLUE + "Place of birth: " + WHITE + "N/A"
        assert t["aOther"] == (BLUE + "IMDb ID: " + WHITE + "http://imdb.test/name/N/A\n"
                               + BLUE + "Homepage: " + WHITE + "N/A")
        assert [p["path"] for p in r["photos"]] == [NO_PHOTO]
        assert r["texts"]["aGreen"] == "Filmography"
    # The silent server is given up after the time-out (2 s in the scenes), not waited for.
    assert 1.5 < roads["silent"]["seconds"] < 15


def test_a_failed_photo_download_leaves_the_earlier_file(seen):
    r = ok(seen, "photo_download_fails")
    assert [p["path"] for p in r["photos"]] == [NO_PHOTO]
    assert r["texts"]["aName"] == "Ann One\n"
    assert r["same_file"] and r["folder"] == ["personinfo.jpg"]


def test_a_photo_over_the_pixel_limit_is_refused_undecoded(seen):
    r = ok(seen, "photo_over_the_pixel_limit")
    assert [p["path"] for p in r["photos"]] == [NO_PHOTO]
    assert r["texts"]["aName"] == "Ann One\n" and r["folder"] == []


def test_each_step_of_the_screen_ends_within_its_budget(seen):
    # Each request alone would take its deadline of 4 s; the second step gets a budget of its
    # own, not what the first left.
    r = ok(seen, "each_step_has_its_own_budget")
    assert 1.2 < r["layout"] < 3 and 1.2 < r["filmography"] < 3
    assert r["asked"] == 2
    assert [p["path"] for p in r["photos"]] == [NO_PHOTO] and r["texts"]["aExtra"] == "Filmography"


def test_without_the_picture_folder_the_fallback_is_shown(seen):
    r = ok(seen, "no_picture_folder")
    assert [p["path"] for p in r["photos"]] == [NO_PHOTO]
    assert r["texts"]["aName"] == "Ann One\n"


def test_the_picture_list_cursor_shows_the_chosen_picture(seen):
    r = ok(seen, "picture_cursor")
    steps = r["steps"]
    # Giving the list its rows moves the host's cursor to the first row.
    assert r["calls"] == ["/a.jpg", "/b.jpg", "/gone.jpg", "/cut.jpg", "/page.jpg", "/a.jpg"]
    assert steps["listed"][0] == 2
    assert steps["second"] == {"path": CHOSEN, "cached": False, "size": [200, 300]}
    # A picture that is not there or cut off leaves the photo area and the file as they were; a
    # web page in place of a picture leaves the photo area too.
    for name in ("gone", "cut", "page"):
        assert steps[name] == steps["second"] and steps[name + " count"] == steps["second count"]
    for name in ("gone", "cut"):
        assert steps[name + " file"] == steps["second file"]
    assert steps["back to first"]["size"] == [300, 450] and steps["back to first count"] == 4
    assert r["pictures"] == ["/t/p/h632/ann.jpg"] + ["/t/p/h632" + c for c in r["calls"]]
    assert r["target"] == b"keep".hex() and not r["link"]


def test_an_empty_picture_list_fetches_nothing(seen):
    r = ok(seen, "empty_picture_list")
    assert r["rows"] == [] and r["texts"]["aExtra"] == "Images: 0"
    assert r["picture_requests"] == ["/t/p/h632/ann.jpg"]
    assert len(r["photos"]) == 1


def test_ok_on_a_found_person_opens_the_filled_person_screen(seen):
    r = ok(seen, "from_the_details_screen")
    assert r["screen"] == "ZELimdbPerson" and r["ids"] == ["704", "crew"]
    assert r["title"] == "Crew info: Dora Rector\n"
    assert "/3/person/704?api_key=KEY&language=en-US" in r["requests"]


def test_an_empty_id_asks_for_close_and_the_screen_is_still_built(seen):
    r = ok(seen, "empty_id")
    b = r["built"]
    assert b["items"] == sorted(["actions", "actorMovieList", "actorPicList", "fake", "aCover"] + LABELS)
    assert b["timers"] == [True, True, True] and b["lists"] == [[], []] and b["popup"] == "ZELMessage"
    assert b["ids"] == ["", "cast"]
    assert r["closed"] and r["dialogs"] == []


def test_cancel_stops_the_timers_and_deletes_the_pop_up(seen):
    r = ok(seen, "cancel_cleans_up")
    for step in r["counts"]:
        assert step == {"closed": True, "popup_deleted": True, "dialogs": 0}
    # Only the three person records: no slow step ran after the screen had gone.
    assert r["requests"] == ["/3/person/520?api_key=KEY&language=en-US"] * 3


# ------------------------------------------------------------------------ in the test process

def test_the_class_its_construction_and_key_map(imdb, host):
    from Components.MenuList import MenuList
    cls = imdb.ZELimdbPerson
    assert cls.skinfile.endswith("Extensions/IMDbZEL/skin/ZELimdbPerson.xml")
    own = [k for k in vars(cls) if callable(vars(cls)[k]) and not k.startswith("_ZEL")]
    assert own == ["__init__", "selectionChanged", "LayoutFinished", "dajSvefilmoveOdabranogGlumca",
                   "dajSvefilmoveOdabranogGlumca1", "getmovieInfo", "getmovieInfo1", "FilmOrBio", "DajSlikeGlumca",
                   "DajSlikeGlumca1", "fake", "cancel"]
    screen = cls(host.session, who="crew", tmdbID=42)
    assert (screen.skinName, screen.personTMDBid, screen.personWHO) == ("ZELimdbPerson", "42", "crew")
    items = ["actions"] + LABELS + ["actorMovieList", "actorPicList", "fake", "aCover"]
    assert [k for k in screen.keys() if k not in BASE_ITEMS] == items
    for name in ("actorMovieList", "actorPicList"):
        assert isinstance(screen[name], MenuList) and screen[name].list is getattr(screen, name)
    actions = screen["actions"]
    assert actions.contexts == ["SetupActions", "DirectionActions", "ListboxActions", "ColorActions", "InputActions"]
    assert actions.prio == -1
    assert {k: v.__name__ for k, v in actions.actions.items()} == {"green": "FilmOrBio", "yellow": "DajSlikeGlumca",
                                                                  "cancel": "cancel", "ok": "getmovieInfo"}
    assert screen.onLayoutFinish == [screen.LayoutFinished]
    assert screen["actorPicList"].onSelectionChanged == [screen.selectionChanged]
    assert [t.callback for t in (screen.timer, screen.timer2, screen.timer3)] == [
        [screen.dajSvefilmoveOdabranogGlumca1], [screen.DajSlikeGlumca1], [screen.getmovieInfo1]]
    assert not any(t.isActive() for t in (screen.timer, screen.timer2, screen.timer3))
    host.session.deleteDialog(screen.cacheDialog)


def test_the_layout_file_places_every_item():
    import xml.etree.ElementTree as ET
    from support.modules import STANDIN_PATH
    root = ET.parse(STANDIN_PATH / "Plugins/Extensions/IMDbZEL/skin/ZELimdbPerson.xml").getroot()
    assert root.get("name") == "ZELimdbPerson"
    names = [w.get("name") for w in root.iter("widget")]
    assert sorted(names) == sorted(LABELS + ["actorMovieList", "actorPicList", "fake", "aCover"])
