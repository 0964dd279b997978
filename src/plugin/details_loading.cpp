// The details screen's loading, run once when its layout is ready: it empties the picture
// folder, writes the film's texts, shows the poster, finds the film-database id (and a series'
// creator), starts the trailer search beside the rest, and fetches the pictures and ids of four
// actors and the director and then the backdrop. Only the poster, the id, each person and the
// backdrop are guarded blocks; an error anywhere else ends the loading and goes to the host.
#include "details_screen.h"
#include "film_database.h"

#include <string>

namespace imdb {
namespace details {
namespace {

constexpr const char* kPosterFile = "/tmp/zelimdb/cover.jpg";
constexpr const char* kBackdropFile = "/tmp/zelimdb/backdrop_slika.jpg";
constexpr int kPeople = 5;  // four actors, then the director

std::string numbered(const char* name, int k) { return name + std::to_string(k); }

// BLUE + caption + ": " + WHITE + value, the caption translated on its own.
py::Ref caption_text(const py::Call& c, const char* caption, const py::Ref& value) {
    py::Ref colours = c.global("bcolors");
    return join({colours.attr("BLUE"), tr(c, caption), py::str(": "), colours.attr("WHITE"), value});
}

void set_text(const py::Ref& self, const char* label, const py::Ref& text) { self.item(label).call("setText", text); }

void set_picture(const py::Ref& self, const std::string& widget, const py::Ref& picture) {
    self.item(widget).attr("instance").call("setPixmap", picture);
}

py::Ref load_picture(const py::Call& c, const char* path, bool cached) {
    return c.global("LoadPixmap")(py::kw("path", path), py::kw("cached", cached));
}

// The film whose details are shown, as the screen's own copy; its film-database id follows
// once the loading has found it.
void keep_film(const py::Call& c, const py::Ref& self) {
    for (const char* name : {kOwnTitle, kOwnYear, kOwnImdbId, kOwnTmdbId, kOwnType}) self.set_attr(name, c.global(name));
}

void write_texts(const py::Call& c, const py::Ref& self) {
    py::Ref colours = c.global("bcolors");
    set_text(self, "mTitle",
             join({colours.attr("BLUE"), c.global("mTitle"), colours.attr("WHITE"), py::str(" ("), c.global("mYear"),
                   py::str(")")}));
    set_text(self, "mPlot", c.global("mPlot"));
    set_text(self, "mDirector", caption_text(c, "Director", c.global("mDirector")));
    set_text(self, "mWriter", caption_text(c, "Writer", c.global("mWriter")));
    set_text(self, "mRating",
             caption_text(c, "Rating",
                          join({c.global("mRating"), py::str(" ("), c.global("mVotes"), py::str(" "), tr(c, "votes"),
                                py::str(")")})));
    static const std::pair<const char*, const char*> kRest[] = {
        {"mGenre", "Genre"},       {"mCountry", "Country"}, {"mRuntime", "Runtime"},     {"mStudio", "Studio"},
        {"mReleased", "Released"}, {"mRated", "Rated"},     {"mMetascore", "Metascore"},
    };
    for (const auto& [name, caption] : kRest) set_text(self, name, caption_text(c, caption, c.global(name)));
    set_text(self, "mActors", c.global("mActors"));
}

// The names at every "," untrimmed, one label each; the fifth label always shows the director,
// cut at his first ",". A sixth or later name has no label.
void write_names(const py::Call& c, const py::Ref& self) {
    int k = 0;
    for (const py::Ref& name : c.global("mActors").call("split", ",")) {
        if (++k > kPeople) break;
        set_text(self, numbered("mActors", k).c_str(), name);
    }
    py::Ref director = c.global("mDirector");
    if (director.contains(py::str(","))) c.set_global("mDirector", director.call("split", ",").item(0));
    set_text(self, "mActors5", c.global("mDirector"));
}

void write_captions(const py::Call& c, const py::Ref& self) {
    static const std::pair<const char*, const char*> kCaptions[] = {
        {"mTrailer", "Trailer"},      {"mInfo", "Extra Info"},       {"mExtra", "Similar"},
        {"mFavorites", "Add to Fav"}, {"mFanart", "Show Fanart"}, {"description", "Press up/ok for actor Info"},
    };
    for (const auto& [label, caption] : kCaptions) set_text(self, label, tr(c, caption));
}

void show_poster(const py::Call& c, const py::Ref& self) {
    py::Ref picture;
    py::Ref cover = c.global("mCover");
    const bool fetched = cover != "N/A" && hostkit::ignore_errors([&] {
        download_picture(c, cover, py::str(kPosterFile));
        scale_picture(c, py::str(kPosterFile), 557, 832);
        picture = load_picture(c, kPosterFile, false);
    });
    if (!fetched) picture = load_picture(c, kNoCoverPicture, true);
    set_picture(self, "mCover", picture);
}

// The title's film-database id and, for a series without a director, its creator. Any
// failure ends this part quietly, keeping what was written before it.
void find_film_database_id(const py::Call& c, const py::Ref& self) {
    hostkit::ignore_errors([&] {
        py::Ref type = c.global("mType"), key = c.global("apiTMDB"), imdb_id = c.global("imdbID");
        py::Ref text = py::builtin("str");
        if (type == "movie") {
            py::Ref film = tmdb_request(c, join({py::str("movie/"), imdb_id, py::str("/videos?api_key="), key}));
            c.set_global("tmbdID", text(film.item("id")));
        } else if (type == "series") {
            py::Ref known = py::from_import(c.globals(), "movie", {"TMDbID"}, 1)[0];
            if (!known.truthy()) {
                py::Ref found = tmdb_request(c, join({py::str("find/"), imdb_id, py::str("?api_key="), key,
                                                      py::str("&external_source=imdb_id")}));
                c.set_global("tmbdID", text(found.item("tv_results").item(0).item("id")));
            } else {
                c.set_global("tmbdID", known);
            }
            py::Ref series = tmdb_request(c, py::str("tv/") + c.global("tmbdID") +
                                                 join({py::str("?api_key="), key, py::str("&append_to_response=videos")}));
            if (c.global("mDirector") == "N/A") {
                c.set_global("mDirector", series.item("created_by").item(0).item("name"));
                set_text(self, "mDirector", caption_text(c, "Created by", c.global("mDirector")));
                set_text(self, "mActors5", c.global("mDirector"));
            }
        }
    });
}

void start_trailer_search(const py::Call& c, const py::Ref& self) {
    self.attr("cacheDialog")
        .call("start", -1, tr(c, "Searching trailer"), tr(c, "Please wait a few seconds..."), "animation", false);
    py::Ref search = self.attr("ImdbTrailer");
    self.set_attr("t", py::start_worker(c.globals(), "trailer search", [search](py::Call&) { return search(); }));
}

// One person: the search by name, the first result's picture and, last, its id.
void find_person(const py::Call& c, const py::Ref& self, int k) {
    py::Ref name = k < kPeople ? self.item(numbered("mActors", k)).call("getText") : c.global("mDirector");
    py::Ref query = c.global("urllib").attr("parse").call("quote", name, py::kw("safe", ""));
    py::Ref answer = tmdb_request(c, join({py::str("search/person?api_key="), c.global("apiTMDB"), py::str("&query="), query}),
                                  ErrorStatus::decoded);
    py::Ref first = answer.item("results").item(0);
    py::Ref file = py::str("/tmp/zelimdb/" + numbered("glumac", k) + "_slika.jpg");
    download_picture(c, tmdb_picture_url(c, "/t/p/w185", first.item("profile_path")), file);
    self.call("resizePic", file, 225, 320);
    set_picture(self, numbered("mActorsPic", k), load_picture(c, file.as_text().c_str(), false));
    self.set_attr(numbered("mActorID", k).c_str(), first.item("id"));
}

void show_people(const py::Call& c, const py::Ref& self) {
    const bool no_cast = c.global("mActors").contains(py::str("N/A"));
    for (int k = 1; k <= kPeople; ++k) {
        if (no_cast || !hostkit::ignore_errors([&] { find_person(c, self, k); }))
            self.item(numbered("mActorsPic", k)).attr("instance").call("setPixmapFromFile", kNoPersonPicture);
    }
}

void show_backdrop(const py::Call& c, const py::Ref& self) {
    hostkit::ignore_errors([&] {
        py::Ref type = c.global("mType"), key = c.global("apiTMDB");
        py::Ref path;
        if (type == "movie") {
            path = tmdb_request(c, join({py::str("movie/"), c.global("imdbID"), py::str("?api_key="), key}))
                       .item("backdrop_path");
        } else if (type == "series") {
            path = tmdb_request(c, py::str("tv/") + c.global("tmbdID") + join({py::str("/images?api_key="), key}))
                       .item("backdrops")
                       .item(0)
                       .item("file_path");
        } else {
            return;
        }
        download_picture(c, tmdb_picture_url(c, "/t/p/w1280", path), py::str(kBackdropFile));
        self.call("resizePic", kBackdropFile, 1920, 1080);
        set_picture(self, "mBackdrop", load_picture(c, kBackdropFile, false));
    });
}

}  // namespace

py::Ref layoutFinished(py::Call& c) {
    py::Ref self = c[0];
    c.set_global("tmbdID", py::str(""));
    keep_film(c, self);
    c.global("obrisiTMP")();
    c.global("createTempdir")();
    write_texts(c, self);
    write_names(c, self);
    write_captions(c, self);
    show_poster(c, self);
    find_film_database_id(c, self);
    self.set_attr(kOwnTmdbId, c.global("tmbdID"));
    start_trailer_search(c, self);
    show_people(c, self);
    show_backdrop(c, self);
    return py::None();
}

py::Ref resizePic(py::Call& c) {
    hostkit::ignore_errors([&] { scale_picture(c, c[1], c[2].as_long(), c[3].as_long()); });
    return py::None();
}

}  // namespace details
}  // namespace imdb
