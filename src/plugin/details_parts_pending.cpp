// Weak placeholders for the person and favourites screens:
// each gives the class its constructor (the parameters its openers pass, all required) and
// nothing else. The files that build these screens define the same functions and replace these
// at link time.
#include "details_parts.h"
#include "hostkit.h"

namespace imdb {
namespace {

// Constructors that run the base class's construction and keep nothing.
py::Ref construct_screen(py::Call& c) {
    c.global("Screen").attr("__init__")(c[0], c[1]);
    return py::None();
}

const hostkit::MethodRow kPerson[] = {{"__init__", "self, session, tmdbID, who", construct_screen}};
const hostkit::MethodRow kFavorites[] = {{"__init__", "self, session", construct_screen}};

}  // namespace

__attribute__((weak)) void add_person_screen_methods(py::ClassBuilder& cls) { hostkit::add_methods(cls, kPerson); }
__attribute__((weak)) void add_favorites_screen_methods(py::ClassBuilder& cls) {
    hostkit::add_methods(cls, kFavorites);
}

}  // namespace imdb
