// The movie-information module `plugin`: what its set-up, screens and utilities share. The
// screens' parts stand in folders by concern, each with its own header: search/, guide/,
// details/, person/, favourites/ and pictures/.
// Each method body takes the bound call (c[0] is the screen, then the parameters in the order
// of the method's signature); module-level values are read through c.global(...) when used,
// so that replacing them (tests, other screens) takes effect at once.
#pragma once
#include "hostkit.h"
#include "pyglue.h"
#include "screen_view.h"

#include <initializer_list>
#include <string>

namespace imdb {

using hostkit::join;
using hostkit::tr;

// The plug-in's name at the start of its console lines.
constexpr const char* kPluginName = "IMDbZEL";
// The plug-in's folder on the receiver, where its key file, its version file and its own
// pictures lie: a literal, so that a file's full name is one literal too.
#define IMDB_PLUGIN_FOLDER "/usr/lib/enigma2/python/Plugins/Extensions/IMDbZEL"
// One console line behind the plug-in's name.
inline void console(std::initializer_list<py::Ref> parts) { hostkit::console_line(py::str(kPluginName), parts); }

// ---- set-up steps (module_setup.cpp, module_values.cpp, screen_classes.cpp) -----------------
void bind_names(const py::Ref& g);        // host, runtime and sibling bindings
void make_module_values(const py::Ref& g); // size_width, tuplesubstrings, key, addresses, version
void make_bcolors(const py::Ref& g);
void make_screen_classes(const py::Ref& g);

// Reads the film-database key from the key file at `path` (see module_values.cpp).
std::string read_tmdb_key(const py::Ref& g, const std::string& path);

// ---- helpers ------------------------------------------------------------------------------
// str(text).startswith(prefix)
bool starts_with(const py::Ref& text, const char* prefix);
// A screen's widget by key: self[key].
inline py::Ref widget(const py::Ref& self, const char* key) { return self.item(key); }

// The screen attribute of the message pop-up (a ZELMessage dialog) that each screen of the
// module instantiates for itself and, where it closes it, deletes.
constexpr const char* kPopupAttribute = hostkit::kMessageBoxAttribute;
inline py::Ref popup_of(const py::Ref& screen) { return screen.attr(kPopupAttribute); }
// How long a short notice of the pop-up stays: the wait before a slow step, a trailer starting
// or not found.
constexpr long long kShortNoticeMs = 1000;
// Instantiates the screen's pop-up; the attribute reads None while the dialog is being made.
inline void make_popup(const py::Call& c, const py::Ref& screen, const py::Ref& session) {
    screen.set_attr(kPopupAttribute, py::None());
    screen.set_attr(kPopupAttribute, session.call("instantiateDialog", c.global("ZELMessage")));
}
// Deletes the screen's pop-up when the screen closes: a dialog the screen instantiated is the
// screen's to delete. The attribute reads None from then on.
inline void delete_popup(const py::Ref& screen) {
    py::Ref popup = popup_of(screen);
    screen.set_attr(kPopupAttribute, py::None());
    if (!popup.is_none()) screen.attr("session").call("deleteDialog", popup);
}

}  // namespace imdb
