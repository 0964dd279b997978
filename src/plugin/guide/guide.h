// The guide and the hooks: pieces of the movie-information module that the module set-up calls
// at their place in the set-up order: the guide screen's behaviour (guide_screen.cpp), the hooks
// into the host's guide screens (guide_hooks.cpp), and the plug-in's entries, its descriptors
// and launchers (plugin_entries.cpp).
#pragma once
#include "pyglue.h"

namespace imdb {

// A name worth searching: a text that is not empty.
inline bool is_nonempty_text(const py::Ref& v) { return v && v.is_str() && v.len() > 0; }

// Adds the methods of the guide screen ZELimdbMain to the class being built (its layout
// attributes are already set by the set-up).
void add_guide_screen_methods(py::ClassBuilder& cls);
// Defines the module functions autostart and searchReturn and the replacement constructors of
// the host's event view and guide screen in the module's globals.
void define_guide_hooks(const py::Ref& globals);
// Defines Plugins, menuPanel, main, eventInfoMenu and movieInfoMenu in the module's globals.
void define_plugin_entries(const py::Ref& globals);

}  // namespace imdb
