// The details screen's loading, run once when its layout is ready: it empties the picture
// folder, writes the film's texts, shows the poster, finds the film-database id (and a series'
// creator), starts the trailer search beside the rest, and fetches the pictures and ids of four
// actors and the director and then the backdrop. Only the poster, the id, each person and the
// backdrop are guarded blocks; an error anywhere else ends the loading and goes to the host.
#include "details.h"
#include "pictures/pictures.h"

#include <string>

namespace imdb {
namespace details {
namespace {

constexpr const char* kPosterFile = "/tmp/zelimdb/cover.jpg";
// The poster is scaled to the size it is shown at, in pixels.
constexpr long long kPosterWidth = 557, kPosterHeight = 832;
// BLUE + caption + ": " + WHITE + value, the caption translated on its own.
py::Ref caption_text(const py::Call& c, const char* caption, const py::Ref& value) {
    py::Ref colours = c.global("bcolors");
    return join({colours.attr("BLUE"), tr(c, caption), py::str(": "), colours.attr("WHITE"), value});
}

py::Ref load_picture(const py::Call& c, const char* path, bool cached) {
    return c.global("LoadPixmap")(py::kw("path", path), py::kw("cached", cached));
}

// Each film value's text in the label of its name.
void write_texts(const py::Call& c, const DetailsScreen& screen) {
    py::Ref colours = c.global("bcolors");
    screen.set_text(film::kTitle, join({colours.attr("BLUE"), c.global(film::kTitle), colours.attr("WHITE"),
                                        py::str(" ("), c.global(film::kYear), py::str(")")}));
    screen.set_text(film::kPlot, c.global(film::kPlot));
    screen.set_text(film::kDirector, caption_text(c, "Director", c.global(film::kDirector)));
    screen.set_text(film::kWriter, caption_text(c, "Writer", c.global(film::kWriter)));
    screen.set_text(film::kRating, caption_text(c, "Rating",
                                                join({c.global(film::kRating), py::str(" ("), c.global(film::kVotes),
                                                      py::str(" "), tr(c, "votes"), py::str(")")})));
    static const std::pair<const char*, const char*> kRest[] = {
        {film::kGenre, "Genre"},       {film::kCountry, "Country"}, {film::kRuntime, "Runtime"},
        {film::kStudio, "Studio"},     {film::kReleased, "Released"}, {film::kRated, "Rated"},
        {film::kMetascore, "Metascore"},
    };
    for (const auto& [name, caption] : kRest) screen.set_text(name, caption_text(c, caption, c.global(name)));
    screen.set_text(film::kActors, c.global(film::kActors));
}

// The names at every "," untrimmed, one label each; the fifth label always shows the director,
// cut at his first ",". A sixth or later name has no label.
void write_names(const py::Call& c, const DetailsScreen& screen) {
    int k = 0;
    for (const py::Ref& name : c.global(film::kActors).call("split", ",")) {
        if (++k > kPeople) break;
        screen.set_text(numbered(film::kActors, k).c_str(), name);
    }
    py::Ref director = c.global(film::kDirector);
    if (director.contains(py::str(","))) c.set_global(film::kDirector, director.call("split", ",").item(0));
    screen.set_text(numbered(film::kActors, kPeople).c_str(), c.global(film::kDirector));
}

void write_captions(const py::Call& c, const DetailsScreen& screen) {
    static const std::pair<const char*, const char*> kCaptions[] = {
        {"mTrailer", "Trailer"},      {"mInfo", "Extra Info"},       {"mExtra", "Similar"},
        {"mFavorites", "Add to Fav"}, {"mFanart", "Show Fanart"}, {"description", "Press up/ok for actor Info"},
    };
    for (const auto& [label, caption] : kCaptions) screen.set_text(label, tr(c, caption));
}

void show_poster(const py::Call& c, const TimeBudget& budget, const DetailsScreen& screen) {
    py::Ref picture;
    py::Ref cover = c.global(film::kCover);
    const bool fetched = cover != "N/A" && hostkit::ignore_errors([&] {
        download_picture(c, budget, cover, py::str(kPosterFile));
        scale_picture(c, py::str(kPosterFile), kPosterWidth, kPosterHeight);
        picture = load_picture(c, kPosterFile, false);
    });
    if (!fetched) picture = load_picture(c, kNoCoverPicture, true);
    screen.set_picture(film::kCover, picture);
}

// The title's film-database id and, for a series without a director, its creator. Any
// failure ends this part quietly, keeping what was written before it.
void find_film_database_id(const py::Call& c, const TimeBudget& budget, const DetailsScreen& screen) {
    hostkit::ignore_errors([&] {
        py::Ref type = c.global(film::kType), key = c.global("apiTMDB"), imdb_id = c.global(film::kImdbId);
        py::Ref text = py::builtin("str");
        if (type == "movie") {
            py::Ref film = tmdb_request(c, budget, join({py::str("movie/"), imdb_id, py::str("/videos?api_key="), key}));
            c.set_global(film::kTmdbId, text(film.item("id")));
        } else if (type == "series") {
            py::Ref known = py::from_import(c.globals(), "movie", {"TMDbID"}, 1)[0];
            if (!known.truthy()) {
                py::Ref found = tmdb_request(c, budget, join({py::str("find/"), imdb_id, py::str("?api_key="), key,
                                                      py::str("&external_source=imdb_id")}));
                c.set_global(film::kTmdbId, text(found.item("tv_results").item(0).item("id")));
            } else {
                c.set_global(film::kTmdbId, known);
            }
            py::Ref series = tmdb_request(c, budget, py::str("tv/") + c.global(film::kTmdbId) +
                                                 join({py::str("?api_key="), key, py::str("&append_to_response=videos")}));
            if (c.global(film::kDirector) == "N/A") {
                c.set_global(film::kDirector, series.item("created_by").item(0).item("name"));
                screen.set_text(film::kDirector, caption_text(c, "Created by", c.global(film::kDirector)));
                screen.set_text(numbered(film::kActors, kPeople).c_str(), c.global(film::kDirector));
            }
        }
    });
}

void start_trailer_search(const py::Call& c, const DetailsScreen& screen) {
    const py::Ref& self = screen.screen();
    screen.popup().call("start", -1, tr(c, "Searching trailer"), tr(c, "Please wait a few seconds..."), "animation", false);
    py::Ref search = self.attr("ImdbTrailer");
    self.set_attr("t", py::start_worker(c.globals(), "trailer search", [search](py::Call&) { return search(); }));
}

// One person: the search by name, the first result's picture and, last, its id.
void find_person(const py::Call& c, const TimeBudget& budget, const DetailsScreen& screen, int k) {
    py::Ref name = k < kPeople ? screen.text(numbered(film::kActors, k).c_str())
                               : c.global(film::kDirector);
    py::Ref query = c.global("urllib").attr("parse").call("quote", name, py::kw("safe", ""));
    py::Ref answer = tmdb_request(c, budget, join({py::str("search/person?api_key="), c.global("apiTMDB"), py::str("&query="), query}),
                                  ErrorStatus::decoded);
    py::Ref first = answer.item("results").item(0);
    py::Ref file = py::str("/tmp/zelimdb/" + numbered("glumac", k) + "_slika.jpg");
    download_picture(c, budget, tmdb_picture_url(c, "/t/p/w185", first.item("profile_path")), file);
    screen.screen().call("resizePic", file, 225, 320);
    screen.set_picture(numbered("mActorsPic", k), load_picture(c, file.as_text().c_str(), false));
    screen.set_person_id(k, first.item("id"));
}

void show_people(const py::Call& c, const TimeBudget& budget, const DetailsScreen& screen) {
    const bool no_cast = c.global(film::kActors).contains(py::str("N/A"));
    for (int k = 1; k <= kPeople; ++k) {
        if (no_cast || !hostkit::ignore_errors([&] { find_person(c, budget, screen, k); }))
            screen.set_picture_file(numbered("mActorsPic", k), kNoPersonPicture);
    }
}

void show_backdrop(const py::Call& c, const TimeBudget& budget, const DetailsScreen& screen) {
    hostkit::ignore_errors([&] {
        py::Ref type = c.global(film::kType), key = c.global("apiTMDB");
        py::Ref path;
        if (type == "movie") {
            path = tmdb_request(c, budget, join({py::str("movie/"), c.global(film::kImdbId), py::str("?api_key="), key}))
                       .item("backdrop_path");
        } else if (type == "series") {
            path = tmdb_request(c, budget, py::str("tv/") + c.global(film::kTmdbId) + join({py::str("/images?api_key="), key}))
                       .item("backdrops")
                       .item(0)
                       .item("file_path");
        } else {
            return;
        }
        download_picture(c, budget, tmdb_picture_url(c, "/t/p/w1280", path), py::str(kBackdropFile));
        screen.screen().call("resizePic", kBackdropFile, hostkit::kFullHdWidth, hostkit::kFullHdHeight);
        screen.set_picture("mBackdrop", load_picture(c, kBackdropFile, false));
    });
}

}  // namespace

py::Ref layoutFinished(py::Call& c) {
    const DetailsScreen screen(c[0]);
    // The loading's requests share one time budget, counted from here.
    const TimeBudget budget(c);
    c.set_global(film::kTmdbId, py::str(""));
    screen.keep_film(c);
    // A folder that cannot be emptied (another user's, or one with a mount in it) does not end
    // the loading: the folder's own check then fails the pictures, which take their fallbacks.
    try {
        c.global("obrisiTMP")();
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::OSError)) throw;
        console({py::str(" - the picture folder "), py::str(pictures::kFolder), py::str(" could not be emptied: "),
                 hostkit::error_text(e)});
    }
    c.global("createTempdir")();
    write_texts(c, screen);
    write_names(c, screen);
    write_captions(c, screen);
    show_poster(c, budget, screen);
    find_film_database_id(c, budget, screen);
    screen.set_tmdb_id(c.global(film::kTmdbId));
    start_trailer_search(c, screen);
    show_people(c, budget, screen);
    show_backdrop(c, budget, screen);
    return py::None();
}

py::Ref resizePic(py::Call& c) {
    hostkit::ignore_errors([&] { scale_picture(c, c[1], c[2].as_long(), c[3].as_long()); });
    return py::None();
}

}  // namespace details
}  // namespace imdb
