// The movie-information module `plugin`: what its set-up, screens and utilities share.
// Each method body takes the bound call (c[0] is the screen, then the parameters in the order
// of the method's signature); module-level values are read through c.global(...) when used,
// so that replacing them (tests, other screens) takes effect at once.
#pragma once
#include "pyglue.h"

#include <string>

namespace imdb {

// ---- set-up steps (module_setup.cpp, module_values.cpp, screen_classes.cpp) -----------------
void bind_names(const py::Ref& g);        // host, runtime and sibling bindings
void make_module_values(const py::Ref& g); // size_width, tuplesubstrings, key, addresses, version
void make_bcolors(const py::Ref& g);
void make_screen_classes(const py::Ref& g);
void define_utilities_first(const py::Ref& g);   // obrisiTMP, createTempdir, findres, listfor, visak
void define_utilities_second(const py::Ref& g);  // skini_slike, fetch_url, buildListWithImage, find_between

// Reads the film-database key from the key file at `path` (see module_values.cpp).
std::string read_tmdb_key(const py::Ref& g, const std::string& path);

// ---- screens of the title search ----------------------------------------------------------
void add_autostart_screen_methods(py::ClassBuilder& cls);  // ZELimdbAutoStart
void add_result_screen_methods(py::ClassBuilder& cls);     // ZELimdbConfirmMovie
// The title search of the result screen (title_search.cpp).
py::Ref dohvatiPretragu(py::Call& c);
// The film hand-off of the result screen (film_handoff.cpp).
py::Ref ParsirajPodatke(py::Call& c);

// Steps 2 to 6 of the title-cleaning rule: full stops deleted, then cut before the first "(",
// " - " and "," (no stripping afterwards).
py::Ref clean_title(const py::Ref& text);

// ---- helpers ------------------------------------------------------------------------------
// The result of the plug-in's translation function `_` for a fixed text.
py::Ref tr(const py::Call& c, const char* text);
// Text forms and Python string tests.
bool starts_with(const py::Ref& text, const char* prefix);  // str(text).startswith(prefix)
// "".join(parts): joins texts as Python does, so any text that Python holds (a title from a web
// answer, a translation) passes through unchanged.
py::Ref join(const std::vector<py::Ref>& parts);
// A screen's widget by key: self[key].
inline py::Ref widget(const py::Ref& self, const char* key) { return self.item(key); }
// True when the error is an ordinary Python exception (not SystemExit/KeyboardInterrupt).
bool is_exception(const py::Error& e);

}  // namespace imdb
