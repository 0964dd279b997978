// Shared module values made at set-up: the desktop width, the search-text holder, the
// film-database key, the favourites path, the web addresses, the title search's bounds and the
// version text.
#include "film_values.h"
#include "imdb.h"

namespace imdb {

namespace {

const char* const kKeyFile = IMDB_PLUGIN_FOLDER "/cfg.cfg";
const char* const kVersionFile = IMDB_PLUGIN_FOLDER "/version";
const char* const kFavoritesFile = "/etc/enigma2/zelimbdfav.cfg";

// Web addresses, module-level settings read by the code that uses them. The film-database
// address is https: the key travels in the query of every request.
const char* const kImdbGraphQL = "https://api.graphql.imdb.com/";
const char* const kImdbOrigin = "https://www.imdb.com";
const char* const kTmdbApi = "https://api.themoviedb.org/3/";
const char* const kTmdbPictures = "http://image.tmdb.org";
// The IMDb web site of the person pages that the person screen names (shown, never fetched).
const char* const kImdbPersonSite = "http://www.imdb.com";

// First line of the version file, as the runtime's line cache gives it, without its line end
// (it goes into window titles); "" when the file cannot be read.
py::Ref read_version(const py::Ref& g, const std::string& path) {
    py::Ref version = py::str("");
    hostkit::ignore_errors([&] {
        py::Ref line = g.item("linecache").call("getline", path, 1);
        if (line.call("endswith", "\n").truthy()) line = line.call("removesuffix", "\n");
        version = line;
    });
    return version;
}

}  // namespace

std::string read_tmdb_key(const py::Ref& g, const std::string& path) {
    py::Ref key = py::str("");
    if (g.item("fileExists")(path).truthy()) {
        // A key file that exists but cannot be opened, read or decoded gives no key: the module
        // still loads, and the console says why.
        try {
            py::closing(py::builtin("open")(path), [&](const py::Ref& f) {
                for (const py::Ref& line : f) {
                    py::Ref pieces = line.call("split", "=");
                    if (pieces.len() < 2) continue;
                    if (line.call("startswith", "tmdb").truthy()) key = pieces.item(1);
                }
            });
        } catch (const py::Error& e) {
            if (!e.matches(py::exc::OSError) && !e.matches(py::exc::UnicodeError)) throw;
            console({py::str(" - cannot read the key file "), py::str(path), py::str(": "), py::str(e.what())});
            key = py::str("");
        }
    }
    return key.call("strip").as_text();
}

void make_module_values(const py::Ref& g) {
    py::ModuleBuilder m(g);
    m.attr("size_width", g.item("getDesktop")(0).call("size").call("width"));
    m.attr("tuplesubstrings", g.item("ConfigText")(py::kw("fixed_size", false), py::kw("visible_width", 35)));

    m.attr("apiTMDB", py::str("")).attr("apifile", py::str(kKeyFile));
    m.attr("apiTMDB", py::str(read_tmdb_key(g, kKeyFile)));

    m.attr("FAVORITESfile", py::str(kFavoritesFile))
        .attr("reqTMDB", py::str(kTmdbApi))
        .attr("IMDB_GRAPHQL_URL", py::str(kImdbGraphQL))
        .attr("IMDB_ORIGIN", py::str(kImdbOrigin))
        .attr("TMDB_PICTURES", py::str(kTmdbPictures))
        .attr("IMDB_PERSON_SITE", py::str(kImdbPersonSite));
    // Bounds of the title search, read when it runs: the whole request's time limit in seconds,
    // and the largest answer in bytes (a suggestion list is a few kilobytes).
    m.attr("SEARCH_TIMEOUT", py::integer(10)).attr("SEARCH_MAX_BYTES", py::integer(4 * 1024 * 1024));

    // Bounds of the film database's requests (seconds, bytes) and of the pictures downloaded
    // from its picture server (their time-out per wait is DOWNLOAD_TIMEOUT).
    m.attr("TMDB_TIMEOUT", py::integer(10))
        .attr("TMDB_DEADLINE", py::integer(30))
        .attr("TMDB_MAX_BYTES", py::integer(4 * 1024 * 1024))
        .attr("DOWNLOAD_DEADLINE", py::integer(60))
        .attr("PICTURE_MAX_BYTES", py::integer(16 * 1024 * 1024));
    // The largest picture in pixels that is decoded (a 2000 x 3000 poster has 6 M; the title
    // search's posters are originals and may be far larger): above it a picture is refused
    // before decoding. And the time budget in seconds of one loading of the details screen, or
    // of one step of the person screen, shared by all of its requests.
    m.attr("PICTURE_MAX_PIXELS", py::integer(40 * 1000 * 1000)).attr("LOADING_BUDGET", py::integer(20));
    m.attr(film::kTmdbId, py::str(""));

    m.attr("filename", py::str(kVersionFile));
    m.attr("version", read_version(g, kVersionFile));
}

}  // namespace imdb
