// The title search and the film hand-off: the auto-start screen that searches a name handed
// over from outside, the result screen in which every search ends, its title search and the
// hand-off of the chosen film to the details screen, which the favourites screen shares.
#pragma once
#include "imdb.h"

namespace imdb {

// ---- screens ------------------------------------------------------------------------------
void add_autostart_screen_methods(py::ClassBuilder& cls);  // ZELimdbAutoStart (autostart_screen.cpp)
void add_result_screen_methods(py::ClassBuilder& cls);     // ZELimdbConfirmMovie (result_screen.cpp)

// ---- method bodies ------------------------------------------------------------------------
// The title search of the result screen (title_search.cpp).
py::Ref dohvatiPretragu(py::Call& c);
// The film hand-off of the result screen (film_handoff.cpp).
py::Ref ParsirajPodatke(py::Call& c);
// gotoEPGlist of the result and favourites screens: a new guide screen for the service now
// playing, above the screen (result_screen.cpp).
py::Ref open_guide_for_playing_service(py::Call& c);
// searchReturn of the result, guide and details screens, the keyboard's callback: a typed
// title is searched unchanged in a new result screen (result_screen.cpp).
py::Ref search_typed_title(py::Call& c);

// ---- shared with other screens ------------------------------------------------------------
// The hand-off itself, shared with the favourites screen: writes imdbID (the id) and odgovor,
// and when the film record answers "True" the film values, then opens the details screen
// through `session`. Returns whether it opened. A record that has no title or poster ends the
// hand-off: the error reaches the caller, or ends as one console line (film_handoff.cpp).
enum class TitleFailure { reaches_host, console_line };
bool hand_off_film(const py::Call& c, const py::Ref& session, const py::Ref& id, TitleFailure on_failure);

// Steps 2 to 6 of the title-cleaning rule: full stops deleted, then cut before the first "(",
// " - " and "," (no stripping afterwards) (autostart_screen.cpp).
py::Ref clean_title(const py::Ref& text);

}  // namespace imdb
