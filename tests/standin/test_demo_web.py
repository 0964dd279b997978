"""The runner's sample web answers: the title search, the result rows, the details screen and a
person's page filled from the demo server. The details screen writes its fixed picture folder,
so the scenarios run in an isolated child (support.details_screen)."""
import json
import urllib.request

import pytest

from support.details_screen import scenarios


@pytest.fixture(scope="module")
def seen(tmp_path_factory):
    return scenarios(__file__, tmp_path_factory)


def scenario_search_details_person(s):
    from standin import demo_web, screen_shot
    web = demo_web.start()
    try:
        s.plugin.tuplesubstrings.value = ""
        web.point(s.plugin)
        results = s.host.open(s.plugin.ZELimdbConfirmMovie)
        rows = [r[0] for r in results.imdbList]
        found = s.host.texts(results)["subTitle"]
        s.host.press("ok")
        s.host.run_until(lambda: s.host.current.__class__.__name__ == "ZELimdbMoiveInfo", timeout=10)
        details = s.host.current
        s.settle(details)
        texts = s.host.texts(details)
        pictures = {n: [p.path for p in details[n].instance.pixmaps_set] for n in ("mCover", "mActorsPic1", "mBackdrop")}
        shot = screen_shot.picture(details)
        cover = shot.crop((60, 120, 60 + 557, 120 + 832)).getcolors(1 << 20)
        # The page of the actor above the selected button (the second): up to the people, OK.
        s.host.keys("up", "ok")
        s.host.run_until(lambda: s.host.current.__class__.__name__ == "ZELimdbPerson", timeout=10)
        person = s.host.texts(s.host.current)
        return {"rows": rows, "found": found, "texts": texts, "pictures": pictures, "cover_colours": len(cover),
                "person": person, "asked": web.seen, "key": s.plugin.apiTMDB}
    finally:
        web.stop()


def scenario_stop_puts_back_what_point_changed(s):
    from standin import demo_web
    s.plugin.tuplesubstrings.value = "kept"
    before = [s.plugin.IMDB_GRAPHQL_URL, s.plugin.reqTMDB, s.plugin.TMDB_PICTURES, s.plugin.apiTMDB]
    web = demo_web.start()
    web.point(s.plugin)
    pointed = [s.plugin.IMDB_GRAPHQL_URL, s.plugin.reqTMDB, s.plugin.TMDB_PICTURES, s.plugin.tuplesubstrings.value,
               sorted(s.films.FILMS)]
    web.stop()
    after = [s.plugin.IMDB_GRAPHQL_URL, s.plugin.reqTMDB, s.plugin.TMDB_PICTURES, s.plugin.apiTMDB]
    return {"url": web.url, "pointed": pointed, "same": before == after, "films_after": sorted(s.films.FILMS)}


def test_search_rows_details_and_person_come_from_the_sample_data(seen):
    r = seen["search_details_person"]
    assert "error" not in r, r.get("error")
    assert r["errors"] == []
    # The search text was empty: the demo's term finds its one matching sample film.
    assert r["rows"] == ["1.    Harbour of Paper Boats (2011)"]
    assert r["found"] == "Found: 1"
    texts = r["texts"]
    assert "Harbour of Paper Boats" in texts["mTitle"] and "(2011)" in texts["mTitle"]
    assert texts["mPlot"].startswith("Sample data:")
    assert "Mara Invent" in texts["mDirector"]
    assert [texts["mActors%d" % k].strip() for k in range(1, 6)] == [
        "Lio Sample", "Tessa Demo", "Ivo Placeholder", "Nina Example", "Mara Invent"]
    # Poster, first actor and backdrop were downloaded into the picture folder and shown.
    assert r["pictures"] == {"mCover": ["/tmp/zelimdb/cover.jpg"], "mActorsPic1": ["/tmp/zelimdb/glumac1_slika.jpg"],
                             "mBackdrop": ["/tmp/zelimdb/backdrop_slika.jpg"]}
    assert r["cover_colours"] > 50    # a drawn picture, not one flat colour
    assert r["person"]["aName"] == "Tessa Demo\n"
    assert "Demo City" in r["person"]["aBirth"]
    asked = r["asked"]
    assert "/graphql/" in asked
    assert any(a.startswith("/3/movie/tt9900001/videos?api_key=sample-key") for a in asked)
    assert any(a.startswith("/3/search/person?") and "Lio%20Sample" in a for a in asked)
    assert any(a.startswith("/3/person/770002?") for a in asked)
    assert any(a.startswith("/pictures/t/p/w1280/backdrop-tt9900001.jpg") for a in asked)


def test_stop_puts_back_the_module_values_and_the_film_records(seen):
    r = seen["stop_puts_back_what_point_changed"]
    assert "error" not in r, r.get("error")
    url = r["url"]
    assert r["pointed"] == [url + "/graphql/", url + "/3/", url + "/pictures", "kept",
                            ["tt9900001", "tt9900002", "tt9900003"]]
    assert r["same"] and r["films_after"] == []


def test_answers_of_the_server():
    from standin import demo_web
    web = demo_web.start()
    try:
        def get(path):
            try:
                with urllib.request.urlopen(web.url + path, timeout=5) as answer:
                    return answer.status, answer.read()
            except urllib.error.HTTPError as e:
                return e.code, e.read()

        def search(term):
            body = json.dumps({"query": "q", "operationName": "SuggestSearch", "variables": {"q": term}}).encode()
            req = urllib.request.Request(web.url + "/graphql/", data=body, headers={"content-type": "application/json"})
            with urllib.request.urlopen(req, timeout=5) as answer:
                edges = json.loads(answer.read())["data"]["mainSearch"]["edges"]
            return [e["node"]["entity"]["titleText"]["text"] for e in edges]

        assert search("quiet") == ["The Quiet Relay"]
        assert search("nothing like it") == search("") == [f["title"] for f in demo_web.SAMPLE_FILMS]
        # A series: found by its IMDb id, its creator and backdrops.
        status, body = get("/3/find/tt9900003?api_key=k&external_source=imdb_id")
        assert json.loads(body)["tv_results"][0]["id"] == 990003
        assert json.loads(get("/3/tv/990003?api_key=k")[1])["created_by"][0]["name"] == "Vera Draft"
        credits = json.loads(get("/3/person/770002/movie_credits?api_key=k")[1])
        assert [c["title"] for c in credits["cast"]] == ["Harbour of Paper Boats", "The Quiet Relay"]
        assert get("/3/movie/tt0000000?api_key=k")[0] == 404
        status, body = get("/pictures/t/p/w185/person-tessa-demo.jpg")
        assert status == 200 and body[:2] == b"\xff\xd8"
    finally:
        web.stop()


@pytest.mark.parametrize("path", ["/pictures/t/p/w1280/backdrop-tt9900001.jpg", "/pictures/poster-tt9900002.jpg",
                                  "/pictures/t/p/w185/person-tessa-demo.jpg"])
def test_sample_pictures_are_dark_and_near_grey(path):
    """The screens draw their coloured captions over these pictures: a dark, near-grey ground
    keeps them readable."""
    import io
    from PIL import Image, ImageStat
    from standin import demo_web
    with Image.open(io.BytesIO(demo_web.picture(path))) as im:
        r, g, b = ImageStat.Stat(im.convert("RGB")).mean
    assert max(r, g, b) < 90 and max(r, g, b) - min(r, g, b) < 15, (r, g, b)
