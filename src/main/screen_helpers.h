// Small helpers shared by the method bodies of the file manager's screens.
#pragma once
#include "pyglue.h"

#include <string>

namespace fm {

// The plug-in's translation function `_`, read from the module's globals when used.
inline py::Ref tr(const py::Call& c, const char* text) { return c.global("_")(text); }
inline py::Ref tr(const py::Call& c, const std::string& text) { return c.global("_")(text); }

// The settings section `filemanagerzel` of the host's configuration tree (may raise).
inline py::Ref fm_settings(const py::Call& c) {
    return c.global("config").attr("plugins").attr("filemanagerzel");
}

// The two panes, by the names the screen stores them under.
inline py::Ref pane(const py::Ref& self, const char* key) { return self.item(key); }

}  // namespace fm
