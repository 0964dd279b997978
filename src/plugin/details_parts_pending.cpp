// Weak placeholders for the details, person, favourites, backdrop and trailer-player screens:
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
py::Ref construct_player(py::Call& c) {
    c.global("MoviePlayer").attr("__init__")(c[0], c[1], c[2]);
    return py::None();
}

const hostkit::MethodRow kBackdrop[] = {{"__init__", "self, session, slika", construct_screen}};
const hostkit::MethodRow kDetails[] = {
    {"__init__",
     "self, session, title, cover, plot, director, writer, rating, glasova, genre, country, runtime, year, studio, "
     "released, rated, metascore, actors, imdbID, mType",
     construct_screen}};
const hostkit::MethodRow kPerson[] = {{"__init__", "self, session, tmdbID, who", construct_screen}};
const hostkit::MethodRow kFavorites[] = {{"__init__", "self, session", construct_screen}};
const hostkit::MethodRow kTrailerPlayer[] = {{"__init__", "self, session, service", construct_player}};

}  // namespace

__attribute__((weak)) void add_backdrop_screen_methods(py::ClassBuilder& cls) { hostkit::add_methods(cls, kBackdrop); }
__attribute__((weak)) void add_details_screen_methods(py::ClassBuilder& cls) { hostkit::add_methods(cls, kDetails); }
__attribute__((weak)) void add_person_screen_methods(py::ClassBuilder& cls) { hostkit::add_methods(cls, kPerson); }
__attribute__((weak)) void add_favorites_screen_methods(py::ClassBuilder& cls) {
    hostkit::add_methods(cls, kFavorites);
}
__attribute__((weak)) void add_trailer_player_methods(py::ClassBuilder& cls) {
    hostkit::add_methods(cls, kTrailerPlayer);
}

}  // namespace imdb
