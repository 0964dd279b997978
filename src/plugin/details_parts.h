// Behaviour of the screens of the film details, people and favourites, added to the classes
// that the module set-up creates (their layout attributes are already set when these run).
// Each function adds at least the screen's constructor with its parameters.
#pragma once
#include "pyglue.h"

namespace imdb {

void add_backdrop_screen_methods(py::ClassBuilder& cls);   // ZELimdbMainBackdrop(session, slika)
void add_details_screen_methods(py::ClassBuilder& cls);    // ZELimdbMoiveInfo(session, 18 film values)
void add_person_screen_methods(py::ClassBuilder& cls);     // ZELimdbPerson(session, tmdbID, who)
void add_favorites_screen_methods(py::ClassBuilder& cls);  // ZELimdbFavorites(session)
void add_trailer_player_methods(py::ClassBuilder& cls);    // YouTubePlayer(session, service)

}  // namespace imdb
