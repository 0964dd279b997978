// Weak placeholders for the details, person, favourites, backdrop and trailer-player screens:
// each gives the class its constructor (the parameters its openers pass, all required) and
// nothing else. The files that build these screens define the same functions and replace these
// at link time.
#include "details_parts.h"

namespace imdb {
namespace {

// A constructor that runs the base class's construction with the session and keeps nothing.
void base_constructor(py::ClassBuilder& cls, const char* base, const char* signature) {
    std::string base_name = base;
    cls.def("__init__", signature, [base_name](py::Call& c) {
        c.global(base_name.c_str()).attr("__init__")(c[0], c[1]);
        return py::None();
    });
}

}  // namespace

__attribute__((weak)) void add_backdrop_screen_methods(py::ClassBuilder& cls) {
    base_constructor(cls, "Screen", "self, session, slika");
}
__attribute__((weak)) void add_details_screen_methods(py::ClassBuilder& cls) {
    base_constructor(cls, "Screen",
                     "self, session, title, cover, plot, director, writer, rating, glasova, genre, country, "
                     "runtime, year, studio, released, rated, metascore, actors, imdbID, mType");
}
__attribute__((weak)) void add_person_screen_methods(py::ClassBuilder& cls) {
    base_constructor(cls, "Screen", "self, session, tmdbID, who");
}
__attribute__((weak)) void add_favorites_screen_methods(py::ClassBuilder& cls) {
    base_constructor(cls, "Screen", "self, session");
}
__attribute__((weak)) void add_trailer_player_methods(py::ClassBuilder& cls) {
    cls.def("__init__", "self, session, service", [](py::Call& c) {
        c.global("MoviePlayer").attr("__init__")(c[0], c[1], c[2]);
        return py::None();
    });
}

}  // namespace imdb
