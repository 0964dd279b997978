// "Add to Fav" on the details screen: adds the film on show to the favourites file, or says
// that the file holds it already. It works on the screen's own copy of the film, so a details
// screen opened later (which rewrites the module's film values) cannot change what it adds.
#include "details_screen.h"
#include "favourites_file.h"

namespace imdb {
namespace details {

namespace {

constexpr const char* kFailurePrefix = "IMDbZEL error on addToFAV func: ";

// The entry name, title + " (" + year + ")", with its line breaks made blanks: one entry is one
// line, whatever the title from the web holds.
py::Ref entry_name(const DetailsScreen& screen) {
    return screen.film_text().call("replace", "\r", " ").call("replace", "\n", " ");
}

// True when an entry of the file has exactly this id. The empty id counts as stored, so that
// no entry without an id is ever written.
bool holds(const favourites::Content& content, const py::Ref& id) {
    if (id.len() == 0) return true;
    for (const favourites::Entry& e : content.entries)
        if (e.has_separator && e.id == id) return true;
    return false;
}

}  // namespace

py::Ref addToFavorites(py::Call& c) {
    const DetailsScreen screen(c[0]);
    py::Ref path = c.global("FAVORITESfile");
    try {
        if (!c.global("fileExists")(path).truthy()) favourites::create_empty(path);
        py::Ref name = entry_name(screen);
        py::Ref id = screen.imdb_id();
        favourites::Content now = favourites::read(path);
        if (holds(now, id)) {
            hostkit::notice(screen.popup(), 3000, name, tr(c, "already exists in favorites"));
            return py::None();
        }
        favourites::append_entry(path, now, name, id);
        hostkit::notice(screen.popup(), 2000, name, tr(c, "was added to the favorites"));
    } catch (const py::Error& e) {
        if (!hostkit::is_ordinary(e)) throw;
        favourites::report_failure(c, c[0].attr("session"), kFailurePrefix, e);
    }
    return py::None();
}

}  // namespace details
}  // namespace imdb
