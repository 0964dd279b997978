// ZELimdbMoiveInfo, the details screen of one film or series: the method bodies that its three
// files share (the screen and its keys, its loading, its trailer). The method table is in
// details_screen.cpp.
#pragma once
#include "imdb.h"

namespace imdb::details {

// The screen's own copies of the film it shows, taken when its layout loads: its keys act on
// this film even when a later details screen has changed the module's film values.
constexpr const char* kOwnTitle = "mTitle";
constexpr const char* kOwnYear = "mYear";
constexpr const char* kOwnImdbId = "imdbID";
constexpr const char* kOwnTmdbId = "tmbdID";
constexpr const char* kOwnType = "mType";

// The film text of the copies: title + " (" + year + ")".
py::Ref film_text(const py::Ref& self);

// Loading (details_loading.cpp)
py::Ref layoutFinished(py::Call& c);
py::Ref resizePic(py::Call& c);

// Trailer (details_trailer.cpp)
py::Ref ImdbTrailer(py::Call& c);
py::Ref playTrailer(py::Call& c);
py::Ref playTrailer1(py::Call& c);
py::Ref playTrailerWithOldPlayer(py::Call& c);

// The favourites writer of "Add to Fav" (favourites_writer.cpp).
py::Ref addToFavorites(py::Call& c);

}  // namespace imdb::details
