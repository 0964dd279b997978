"""The details screen's loading against a loopback film database and picture server: texts,
poster, the film-database id of a film and of a series (and a series' creator), the five people
and the backdrop, at their sizes in the fixed folder, and every failure road. The scenarios run
in one isolated child (support.details_screen); the tests check what each saw."""
import json
import os
import shutil
import threading
import time

import pytest

from support.details_screen import FILM, checked_result, scenarios

BLUE, WHITE = "\\c000F5FA5", "\\c00??????"
NO_POSTER = "/usr/lib/enigma2/python/Plugins/Extensions/IMDbZEL/skin/images/nocover.jpg"
NO_PERSON = "/usr/lib/enigma2/python/Plugins/Extensions/IMDbZEL/skin/images/defaultuser.png"
NAMES = ["Ann One", " Bob Two", " Cy Three", " Di Four", "Dora Rector"]


@pytest.fixture(scope="module")
def seen(tmp_path_factory):
    return scenarios(__file__, tmp_path_factory)


def people(s, names=NAMES, first_id=101):
    """Every name a person with a profile picture: a JPEG, then a transparent PNG, a palette
    PNG, a small JPEG and a large one."""
    forms = [((300, 450), "RGB", "JPEG"), ((185, 278), "RGBA", "PNG"), ((185, 278), "P", "PNG"),
             ((100, 150), "RGB", "JPEG"), ((400, 600), "L", "JPEG")]
    for k, name in enumerate(names):
        size, mode, fmt = forms[k % len(forms)]
        s.pics.add("/t/p/w185/p%d.jpg" % k, size, mode, fmt)
        s.db.people[name] = {"id": first_id + k, "name": name.strip(), "profile_path": "/p%d.jpg" % k}


def film(s, backdrop=((2000, 1000), "RGBA", "PNG")):
    s.db.movies["tt0000001"] = {"id": 603, "backdrop_path": "/bd.jpg"}
    s.pics.add("/t/p/w1280/bd.jpg", *backdrop)
    people(s)


def timed_open(s, **values):
    start = time.monotonic()
    screen = s.open(**values)
    return screen, time.monotonic() - start


# ---------------------------------------------------------------------------------- scenarios

def scenario_film(s):
    film(s)
    cover = s.pics.add("/posters/nt.jpg", (1000, 1500))
    s.trailers.TRAILERS["tt0000001"] = "http://trailers/nt.mp4"
    # The trailer service answers only once the loading has been seen, however slow the machine.
    s.trailers.GATE = threading.Event()
    os.makedirs("/tmp/zelimdb", exist_ok=True)
    open("/tmp/zelimdb/leftover.jpg", "wb").write(b"old")
    screen = s.open(mCover=cover, mDirector="Dora Rector, Second Director")
    loaded = s.observe(screen)
    popup = screen.cacheDialog
    first = {"messages": popup.shown_messages[:], "red": popup.red_flags[:], "shown": popup.Shown,
             "thread_daemon": screen.t.daemon}
    s.trailers.GATE.set()
    s.settle(screen)
    return dict(loaded, first=first, trailer_url=screen.trailer_url, shown_after=popup.Shown,
                asked=list(s.trailers.asked), threads=list(s.trailers.threads))


def scenario_series_with_creator(s):
    s.db.found["tt0000002"] = 77
    s.db.series["77"] = {"created_by": [{"name": "Cre Ator"}, {"name": "Other"}], "backdrops": [{"file_path": "/sb.jpg"}]}
    s.pics.add("/t/p/w1280/sb.jpg", (1280, 720))
    people(s, NAMES[:4] + ["Cre Ator"])
    screen = s.open(imdbID="tt0000002", mType="series", mDirector="N/A")
    return s.observe(screen)


def scenario_series_with_known_id_and_director(s):
    s.films.TMDbID = "88"
    s.db.series["88"] = {"created_by": [{"name": "Cre Ator"}], "backdrops": []}
    people(s)
    screen = s.open(imdbID="tt0000003", mType="series")
    return s.observe(screen)


def scenario_series_id_lookup_fails(s):
    del s.films.TMDbID
    s.db.found["tt0000004"] = 5
    screen = s.open(imdbID="tt0000004", mType="series", mDirector="N/A")
    return s.observe(screen)


def cast_case(actors, director="Dora Rector"):
    def scenario(s):
        film(s)
        people(s, ["Ann One", " Bob Two", "Dora Rector", "One Director", " E", " F", " G"])
        return s.observe(s.open(mActors=actors, mDirector=director))
    return scenario


scenario_cast_na = cast_case("N/A")
scenario_cast_empty = cast_case("")
scenario_cast_two = cast_case("Ann One, Bob Two")
scenario_cast_seven = cast_case("Ann One, Bob Two,A,B, E, F, G")
scenario_cast_two_directors = cast_case("Ann One", "One Director, Dora Rector")


def scenario_no_type(s):
    film(s)
    return s.observe(s.open(mType=""))


def id_failure(answer, **settings):
    def scenario(s):
        film(s)
        for name, value in settings.items():
            setattr(s.plugin, name, value)
        s.db.answers["/3/movie/tt0000001/videos"] = answer
        screen, took = timed_open(s)
        return dict(s.observe(screen), took=took)
    return scenario


from support.film_database import json_answer, slow  # noqa: E402

scenario_id_error_status = id_failure(json_answer({"id": 603}, 500))
scenario_id_not_json = id_failure((200, {"Content-Type": "text/html"}, b"<html>busy</html>"))
scenario_id_without_id = id_failure(json_answer({"results": []}))
scenario_id_silent = id_failure(slow(json_answer({"id": 603}), 30))
scenario_id_too_big = id_failure(json_answer({"id": 603, "pad": "x" * 5000}), TMDB_MAX_BYTES=4000)


def slow_to_guess(encoding, size):
    """The id answer at `size` bytes: a member holding a letter outside ASCII, a blank and then
    letters to the end, a run that the client's detector takes time for that grows with its
    square (seconds for 16 KB)."""
    def encoded(letters):
        return json.dumps({"id": 603, "results": [], "pad": "é " + "a" * letters}, ensure_ascii=False).encode(encoding)
    return encoded(size - len(encoded(0)))


def id_answer_without_charset(encoding):
    def scenario(s):
        film(s)
        body = slow_to_guess(encoding, s.plugin.TMDB_MAX_BYTES)
        s.db.answers["/3/movie/tt0000001/videos"] = (200, {"Content-Type": "application/octet-stream"}, body)
        screen, took = timed_open(s)
        return dict(s.observe(screen), took=took)
    return scenario


scenario_id_answer_utf8_without_charset = id_answer_without_charset("utf-8")
scenario_id_answer_latin1_without_charset = id_answer_without_charset("iso-8859-1")


def scenario_person_roads(s):
    """Slot 1 answered with an error status (but results), 2 without a picture, 3 a cut-off
    picture, 4 a picture that is none, 5 no such person."""
    film(s)
    s.db.people.clear()
    s.db.people[" Bob Two"] = {"id": 2, "profile_path": None}
    s.db.people[" Cy Three"] = {"id": 3, "profile_path": "/cut.jpg"}
    s.db.people[" Di Four"] = {"id": 4, "profile_path": "/html.jpg"}
    s.pics.add("/t/p/w185/p0.jpg")
    s.pics.cut("/t/p/w185/cut.jpg")
    s.pics.server.routes["/t/p/w185/html.jpg"] = (200, {"Content-Type": "text/html"}, b"<html>no</html>")

    def search(seen):
        if seen.query["query"] == "Ann One":
            return json_answer({"results": [{"id": 1, "profile_path": "/p0.jpg"}]}, 500)
        person = s.db.people.get(seen.query["query"])
        return json_answer({"results": [person] if person else []})
    s.db.answers["/3/search/person"] = search
    return s.observe(s.open())


def poster_case(make, **settings):
    def scenario(s):
        film(s)
        for name, value in settings.items():
            setattr(s.plugin, name, value)
        screen, took = timed_open(s, mCover=make(s))
        return dict(s.observe(screen), took=took)
    return scenario


def endless_poster(s):
    from support.loopback import ScriptedServer, endless
    s.endless = ScriptedServer(endless())
    return s.endless.url("/poster.jpg")


scenario_poster_cut_off = poster_case(lambda s: s.pics.cut("/cut.jpg"))
scenario_poster_not_a_picture = poster_case(
    lambda s: s.pics.server.routes.__setitem__("/p.jpg", (200, {}, b"<html/>")) or s.pics.server.url("/p.jpg"))
scenario_poster_missing = poster_case(lambda s: s.pics.server.url("/missing.jpg"))
scenario_poster_local_file = poster_case(lambda s: "file:///usr/lib/enigma2/python/Plugins/Extensions/IMDbZEL/"
                                         "skin/images/nocover.jpg")
scenario_poster_endless = poster_case(endless_poster, PICTURE_MAX_BYTES=2 * 1024 * 1024)
scenario_poster_over_the_pixel_limit = poster_case(lambda s: s.pics.add("/big.png", (1200, 1200), "RGB", "PNG"),
                                                   PICTURE_MAX_PIXELS=1000 * 1000)
scenario_poster_transparent = poster_case(lambda s: s.pics.add("/t.png", (300, 450), "RGBA", "PNG"))


def redirected_poster(s):
    s.pics.server.routes["/moved.jpg"] = (302, {"Location": s.pics.add("/t.png", (300, 450), "P", "PNG")},
                                          b"moved elsewhere")
    return s.pics.server.url("/moved.jpg")


scenario_poster_redirected = poster_case(redirected_poster)


def scenario_no_backdrop_and_old_files(s):
    film(s)
    s.db.movies["tt0000001"]["backdrop_path"] = None
    os.makedirs("/tmp/zelimdb", exist_ok=True)
    for name in ("cover.jpg", "backdrop_slika.jpg"):
        open("/tmp/zelimdb/" + name, "wb").write(open(NO_POSTER, "rb").read())
    return s.observe(s.open())


def scenario_pictures_over_the_pixel_limit(s):
    """People's pictures of 300 x 450, 185 x 278, 185 x 278, 100 x 150 and 400 x 600 pixels and a
    2000 x 1000 backdrop against a limit of 100,000 pixels."""
    film(s)
    s.plugin.PICTURE_MAX_PIXELS = 100 * 1000
    return s.observe(s.open())


def trickling_film_database(s):
    """Every request of the film database and the picture server answered a byte every 0.3 s,
    each wait shorter than the time-out, so that only the deadlines end them."""
    from support.loopback import ScriptedServer, answer_head, trickle
    server = ScriptedServer(trickle(b"x" * 1000, 0.3, start=answer_head(Content_Length=1000)))
    s.plugin.reqTMDB = server.url("/3/")
    s.plugin.TMDB_PICTURES = server.url("")
    return server


def scenario_the_loading_has_one_budget(s):
    server = trickling_film_database(s)
    s.plugin.LOADING_BUDGET = 3
    try:
        screen, took = timed_open(s, mCover=server.url("/poster.jpg"))
        return dict(s.observe(screen), took=took, asked=server.requests)
    finally:
        server.close()


def scenario_backdrop_cut_off(s):
    film(s)
    s.pics.cut("/t/p/w1280/bd.jpg")
    return s.observe(s.open())


# ---------------------------------------------------------------------------------- checks

ok = checked_result


def picture(path, cached, w, h):
    return {"path": path, "cached": cached, "size": [w, h]}


def test_a_film_fills_the_whole_screen(seen):
    r = ok(seen, "film")
    t = r["texts"]
    assert t["mTitle"] == BLUE + "Night Train" + WHITE + " (1998)"
    assert t["mPlot"] == "A train." and t["mActors"] == FILM["mActors"] and t["mYear"] == ""
    assert t["mDirector"] == BLUE + "Director: " + WHITE + "Dora Rector, Second Director"
    assert t["mRating"] == BLUE + "Rating: " + WHITE + "7.5 (1,234 votes)"
    assert t["mMetascore"] == BLUE + "Metascore: " + WHITE + "70"
    assert [t["mActors%d" % k] for k in range(1, 6)] == NAMES
    assert [t[k] for k in ("mTrailer", "mInfo", "mExtra", "mFavorites", "mFanart", "description")] == [
        "Trailer", "Extra Info", "Similar", "Add to Fav", "Show Fanart", "Press up/ok for actor Info"]
    assert r["mDirector"] == "Dora Rector" and r["tmbdID"] == "603"
    p = r["pictures"]
    assert p["mCover"] == [picture("/tmp/zelimdb/cover.jpg", False, 557, 832)]
    for k in range(1, 6):
        assert p["mActorsPic%d" % k] == [picture("/tmp/zelimdb/glumac%d_slika.jpg" % k, False, 225, 320)]
    assert p["mBackdrop"] == [picture("/tmp/zelimdb/backdrop_slika.jpg", False, 1920, 1080)]
    assert r["ids"] == {"1": 101, "2": 102, "3": 103, "4": 104, "5": 105}
    # Every picture is a JPEG at its widget's size (the transparent and palette ones too), and
    # the folder was emptied first.
    files = {"cover.jpg": ["JPEG", 557, 832], "backdrop_slika.jpg": ["JPEG", 1920, 1080]}
    files.update({"glumac%d_slika.jpg" % k: ["JPEG", 225, 320] for k in range(1, 6)})
    assert r["folder"] == files
    key = "?api_key=KEY"
    assert r["requests"] == ["/3/movie/tt0000001/videos" + key] + [
        "/3/search/person" + key + "&query=" + q
        for q in ("Ann%20One", "%20Bob%20Two", "%20Cy%20Three", "%20Di%20Four", "Dora%20Rector")] + [
        "/3/movie/tt0000001" + key]
    assert r["picture_requests"] == ["/posters/nt.jpg"] + ["/t/p/w185/p%d.jpg" % k for k in range(5)] + [
        "/t/p/w1280/bd.jpg"]


def test_the_trailer_search_runs_beside_the_loading(seen):
    r = ok(seen, "film")
    assert r["first"] == {"messages": [[-1, "Searching trailer", "Please wait a few seconds...", "animation"]],
                          "red": [False], "shown": True, "thread_daemon": True}
    assert r["asked"] == ["tt0000001"] and r["threads"][0] != "MainThread"
    assert r["trailer_url"] == "http://trailers/nt.mp4" and r["shown_after"] is False


def test_a_series_takes_its_id_and_creator(seen):
    r = ok(seen, "series_with_creator")
    assert r["tmbdID"] == "77" and r["mDirector"] == "Cre Ator"
    assert r["texts"]["mDirector"] == BLUE + "Created by: " + WHITE + "Cre Ator"
    assert r["texts"]["mActors5"] == "Cre Ator" and r["ids"]["5"] == 105
    assert r["requests"][:2] == ["/3/find/tt0000002?api_key=KEY&external_source=imdb_id",
                                 "/3/tv/77?api_key=KEY&append_to_response=videos"]
    assert r["requests"][-1] == "/3/tv/77/images?api_key=KEY"
    assert r["pictures"]["mBackdrop"][-1]["size"] == [1920, 1080]


def test_a_series_with_a_known_id_and_director(seen):
    r = ok(seen, "series_with_known_id_and_director")
    assert r["tmbdID"] == "88" and r["mDirector"] == "Dora Rector"
    assert r["texts"]["mDirector"] == BLUE + "Director: " + WHITE + "Dora Rector"
    assert r["requests"][0] == "/3/tv/88?api_key=KEY&append_to_response=videos"
    # No backdrop in its images: the widget stays empty.
    assert r["pictures"]["mBackdrop"] == [] and "backdrop_slika.jpg" not in r["folder"]


def test_a_failed_film_record_lookup_ends_the_id_step_only(seen):
    r = ok(seen, "series_id_lookup_fails")
    assert r["tmbdID"] == "" and r["mDirector"] == "N/A"
    assert not any("/find/" in q or q.startswith("/3/tv/5") for q in r["requests"])
    assert r["texts"]["mDirector"] == BLUE + "Director: " + WHITE + "N/A"
    assert r["requests"][-1] == "/3/tv//images?api_key=KEY" and r["pictures"]["mBackdrop"] == []


@pytest.mark.parametrize("case, labels, director, searched, ids", [
    ("cast_na", ["N/A", "", "", "", "Dora Rector"], "Dora Rector", [], {}),
    ("cast_empty", ["", "", "", "", "Dora Rector"], "Dora Rector", ["", "", "", "", "Dora%20Rector"], {"5": 103}),
    ("cast_two", ["Ann One", " Bob Two", "", "", "Dora Rector"], "Dora Rector",
     ["Ann%20One", "%20Bob%20Two", "", "", "Dora%20Rector"], {"1": 101, "2": 102, "5": 103}),
    ("cast_seven", ["Ann One", " Bob Two", "A", "B", "Dora Rector"], "Dora Rector",
     ["Ann%20One", "%20Bob%20Two", "A", "B", "Dora%20Rector"], {"1": 101, "2": 102, "5": 103}),
    ("cast_two_directors", ["Ann One", "", "", "", "One Director"], "One Director",
     ["Ann%20One", "", "", "", "One%20Director"], {"1": 101, "5": 104}),
])
def test_names_and_people(seen, case, labels, director, searched, ids):
    r = ok(seen, case)
    assert [r["texts"]["mActors%d" % k] for k in range(1, 6)] == labels
    assert r["mDirector"] == director and r["ids"] == ids
    queries = [q.split("&query=", 1)[1] for q in r["requests"] if q.startswith("/3/search/person")]
    assert queries == searched
    for k in range(1, 6):
        pics = r["pictures"]["mActorsPic%d" % k]
        if str(k) in ids:
            assert pics[-1]["size"] == [225, 320] and pics[-1]["cached"] is False
        else:
            assert [p["path"] for p in pics] == [NO_PERSON]
    # The backdrop comes in every case.
    assert r["pictures"]["mBackdrop"][-1]["size"] == [1920, 1080]


def test_two_directors_show_both_in_the_label(seen):
    r = ok(seen, "cast_two_directors")
    assert r["texts"]["mDirector"] == BLUE + "Director: " + WHITE + "One Director, Dora Rector"


def test_no_type_means_no_id_and_no_backdrop(seen):
    r = ok(seen, "no_type")
    assert r["tmbdID"] == "" and r["pictures"]["mBackdrop"] == []
    assert all(q.startswith("/3/search/person") for q in r["requests"])


@pytest.mark.parametrize("case", ["id_error_status", "id_not_json", "id_without_id", "id_silent", "id_too_big"])
def test_a_failed_id_request_leaves_the_id_empty_and_goes_on(seen, case):
    r = ok(seen, case)
    assert r["tmbdID"] == ""
    assert r["ids"] == {"1": 101, "2": 102, "3": 103, "4": 104, "5": 105}
    assert r["pictures"]["mBackdrop"][-1]["size"] == [1920, 1080]
    if case == "id_silent":
        assert 1.5 < r["took"] < 20  # TMDB_TIMEOUT of 2 s, not the server's 30 s


@pytest.mark.parametrize("case", ["id_answer_utf8_without_charset", "id_answer_latin1_without_charset"])
def test_an_answer_without_charset_is_decoded_within_the_loading_budget(seen, case):
    r = ok(seen, case)
    assert r["tmbdID"] == "603"
    assert r["took"] < 20  # the loading's budget


def test_person_roads(seen):
    r = ok(seen, "person_roads")
    # An error status of the person search is no failure by itself: its results count. A page
    # that is no picture is downloaded, left unscaled and loads as nothing, but the person is
    # found.
    assert r["ids"] == {"1": 1, "4": 4}
    assert r["pictures"]["mActorsPic1"][-1] == picture("/tmp/zelimdb/glumac1_slika.jpg", False, 225, 320)
    assert r["pictures"]["mActorsPic4"] == [None]
    for k in (2, 3, 5):
        assert [p["path"] for p in r["pictures"]["mActorsPic%d" % k]] == [NO_PERSON]
    # The cut-off picture left nothing in the folder.
    assert sorted(r["folder"]) == ["backdrop_slika.jpg", "glumac1_slika.jpg", "glumac4_slika.jpg"]
    assert r["folder"]["glumac4_slika.jpg"] == ["not a picture"]


@pytest.mark.parametrize("case", ["poster_cut_off", "poster_not_a_picture", "poster_missing", "poster_local_file",
                                  "poster_endless", "poster_over_the_pixel_limit"])
def test_a_failed_poster_shows_the_cached_fallback(seen, case):
    r = ok(seen, case)
    assert r["pictures"]["mCover"] == [picture(NO_POSTER, True, 120, 180)]
    # A download that did not end whole leaves no file; a page that is no picture stays as it came.
    assert ("cover.jpg" in r["folder"]) == (case == "poster_not_a_picture")
    assert all(not n.startswith(".") for n in r["folder"])
    assert r["tmbdID"] == "603"  # the loading goes on
    if case == "poster_endless":
        assert r["took"] < 20  # given up at the size limit


@pytest.mark.parametrize("case", ["poster_transparent", "poster_redirected"])
def test_a_transparent_or_palette_poster_is_turned_into_a_jpeg(seen, case):
    r = ok(seen, case)
    assert r["pictures"]["mCover"] == [picture("/tmp/zelimdb/cover.jpg", False, 557, 832)]
    assert r["folder"]["cover.jpg"] == ["JPEG", 557, 832]


def test_no_poster_and_no_backdrop_never_show_old_files(seen):
    r = ok(seen, "no_backdrop_and_old_files")
    assert r["pictures"]["mCover"] == [picture(NO_POSTER, True, 120, 180)]
    assert r["pictures"]["mBackdrop"] == []
    assert "cover.jpg" not in r["folder"] and "backdrop_slika.jpg" not in r["folder"]
    assert r["picture_requests"][0].startswith("/t/p/w185/")  # "N/A": no poster download


def test_pictures_over_the_pixel_limit_take_their_fallbacks(seen):
    r = ok(seen, "pictures_over_the_pixel_limit")
    pics = r["pictures"]
    for k in (1, 5):
        assert [p["path"] for p in pics["mActorsPic%d" % k]] == [NO_PERSON]
    for k in (2, 3, 4):
        assert pics["mActorsPic%d" % k][-1] == picture("/tmp/zelimdb/glumac%d_slika.jpg" % k, False, 225, 320)
    assert pics["mBackdrop"] == []
    # Refused as downloads: nothing of them reaches the folder, but the person is found.
    assert sorted(r["folder"]) == ["glumac2_slika.jpg", "glumac3_slika.jpg", "glumac4_slika.jpg"]
    assert r["ids"] == {"2": 102, "3": 103, "4": 104}


def test_the_loading_ends_within_its_time_budget(seen):
    """Against a trickling server each request would take its whole deadline (4 s in the
    scenes, 8 of them): the loading as a whole ends with its budget of 3 s, the requests after
    it are never made, and every part shows its fallback."""
    r = ok(seen, "the_loading_has_one_budget")
    assert 2.5 < r["took"] < 4.5
    assert r["asked"] <= 2
    assert r["pictures"]["mCover"] == [picture(NO_POSTER, True, 120, 180)]
    assert all([p["path"] for p in r["pictures"]["mActorsPic%d" % k]] == [NO_PERSON] for k in range(1, 6))
    assert r["pictures"]["mBackdrop"] == [] and r["tmbdID"] == "" and r["ids"] == {}


def test_a_cut_off_backdrop_leaves_no_file(seen):
    r = ok(seen, "backdrop_cut_off")
    assert r["pictures"]["mBackdrop"] == [] and "backdrop_slika.jpg" not in r["folder"]


# ---------------------------------------------------------------------------------- resizePic

@pytest.mark.parametrize("size, mode, fmt", [
    ((1000, 1500), "RGB", "JPEG"), ((50, 60), "RGB", "JPEG"), ((300, 300), "RGBA", "PNG"),
    ((300, 300), "P", "PNG"), ((300, 300), "LA", "PNG"),
])
def test_resize_pic_scales_exactly_and_saves_a_jpeg(imdb, tmp_path, size, mode, fmt):
    from PIL import Image
    from support.film_database import picture_bytes
    path = tmp_path / "p.jpg"
    path.write_bytes(picture_bytes(size, mode, fmt))
    imdb.ZELimdbMoiveInfo.resizePic(None, str(path), 225, 320)
    with Image.open(path) as im:
        assert (im.format, im.size) == ("JPEG", (225, 320))
    assert os.listdir(tmp_path) == ["p.jpg"]


@pytest.mark.parametrize("content", [None, b"", b"<html>no picture</html>"])
def test_resize_pic_never_fails(imdb, tmp_path, content):
    path = tmp_path / "p.jpg"
    if content is not None:
        path.write_bytes(content)
    imdb.ZELimdbMoiveInfo.resizePic(None, str(path), 225, 320)
    imdb.ZELimdbMoiveInfo.resizePic(None, str(path), "wide", None)
    assert (path.read_bytes() if content is not None else not path.exists()) == (content if content is not None else True)


# The rise of the resident size during one scaling: the peak is reset first (clear_refs 5), so
# that an earlier, higher peak of the process cannot hide the scaling's own. The first path is a
# warm-up, not looked at: its scaling brings in the decoder's code and the allocator's arenas
# (and, under emulation, the emulator's translated code), which the later scalings then share.
PEAK_MEMORY = """
import sys, json
import standin
standin.reset()
import Plugins.Extensions.IMDbZEL.plugin as p
from PIL import Image

def status_kb(field):
    with open("/proc/self/status") as f:
        return next(int(l.split()[1]) for l in f if l.startswith(field + ":"))

out = {}
for path in sys.argv[1:]:
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    before = status_kb("VmRSS")
    p.ZELimdbMoiveInfo.resizePic(None, path, 557, 832)
    grew = status_kb("VmHWM") - before
    with Image.open(path) as im:
        out[path] = [grew // 1024, list(im.size)]
print("PEAK " + json.dumps(out))
"""


def test_resize_pic_refuses_a_bomb_and_decodes_a_large_jpeg_reduced(run_fresh, tmp_path):
    """Peak memory of the picture scaling: a 420 KB PNG declaring 12000 x 12000 pixels is
    refused before it is decoded (it would take some 580 MB), a 2000 x 3000 poster is decoded
    at half its size: its scaling's rise is about 10 MB here, against some 31 MB when it is
    decoded in full (18 MB of its pixels alone)."""
    import json
    from PIL import Image
    from support.film_database import png_bomb
    bomb, warm_up, poster = tmp_path / "bomb.png", tmp_path / "warm-up.jpg", tmp_path / "poster.jpg"
    bomb.write_bytes(png_bomb((12000, 12000)))
    Image.effect_noise((2000, 3000), 64).convert("RGB").save(poster, quality=90)
    shutil.copyfile(poster, warm_up)
    # The files are made here: the child's own peak before the scaling stays low.
    code = "import sys; sys.argv[1:] = %r\n" % [str(warm_up), str(bomb), str(poster)] + PEAK_MEMORY
    proc = run_fresh(code)
    assert proc.returncode == 0, proc.stderr
    [line] = [l for l in proc.stdout.splitlines() if l.startswith("PEAK ")]
    peaks = json.loads(line[len("PEAK "):])
    bomb_mb, bomb_size = peaks[str(bomb)]
    poster_mb, poster_size = peaks[str(poster)]
    assert bomb_size == [12000, 12000] and bomb_mb < 50  # left as it was, never decoded
    assert poster_size == [557, 832] and poster_mb < 20, peaks


def test_the_loading_prints_nothing(seen):
    # Its failures are silent; only a failed trailer search writes a line (none failed here).
    assert {name: r["printed"] for name, r in seen.items()} == {name: [] for name in seen}
