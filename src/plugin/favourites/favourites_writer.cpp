// "Add to Fav" on the details screen: adds the film on show to the favourites file, or says
// that the file holds it already. It works on the screen's own copy of the film, so a details
// screen opened later (which rewrites the module's film values) cannot change what it adds.
#include "details/details.h"
#include "favourites.h"

namespace imdb::favourites {
namespace {

using details::DetailsScreen;

constexpr const char* kFailurePrefix = "IMDbZEL error on addToFAV func: ";

// The entry name, title + " (" + year + ")", with its line breaks made blanks: one entry is one
// line, whatever the title from the web holds.
py::Ref entry_name(const DetailsScreen& screen) {
    return screen.film_text().call("replace", "\r", " ").call("replace", "\n", " ");
}

// True when an entry of the file has exactly this id. The empty id counts as stored, so that
// no entry without an id is ever written.
bool holds(const Content& content, const py::Ref& id) {
    if (id.len() == 0) return true;
    for (const Entry& e : content.entries)
        if (e.has_separator && e.id == id) return true;
    return false;
}

}  // namespace

py::Ref addToFavorites(py::Call& c) {
    const DetailsScreen screen(c[0]);
    py::Ref path = c.global("FAVORITESfile");
    try {
        if (!c.global("fileExists")(path).truthy()) create_empty(path);
        py::Ref name = entry_name(screen);
        py::Ref id = screen.imdb_id();
        Content now = read(path);
        if (holds(now, id)) {
            hostkit::notice(screen.popup(), 3000, name, tr(c, "already exists in favorites"));
            return py::None();
        }
        append_entry(path, now, name, id);
        hostkit::notice(screen.popup(), 2000, name, tr(c, "was added to the favorites"));
    } catch (const py::Error& e) {
        if (!hostkit::is_ordinary(e)) throw;
        report_failure(c, c[0].attr("session"), kFailurePrefix, e);
    }
    return py::None();
}

}  // namespace imdb::favourites
