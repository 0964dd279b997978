// Small helpers shared by the file-opening code and the viewer screens: host names looked up
// through the module's globals, translated texts, file-manager settings, key maps and messages
// of caught errors.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "pyglue.h"
#include "screen_helpers.h"

namespace fm::view {

// A host name: the module-level binding when the module has one (tests may replace it), else
// imported from the host module that defines it.
py::Ref host(const py::Call& c, const char* name, const char* module);

std::string tr_text(const py::Call& c, const std::string& text);

// The setting object config.plugins.filemanagerzel.<name> (its .value is the setting's value).
py::Ref fm_setting(const py::Call& c, const char* name);
py::Ref fm_setting_value(const py::Call& c, const char* name);

// ActionMap(contexts, {action: self.<method>}, prio); prio is left out when has_prio is false
// (the host's default priority).
py::Ref action_map(const py::Call& c, const py::Ref& self, const std::vector<const char*>& contexts,
                   const std::vector<std::pair<const char*, const char*>>& actions, bool has_prio = false,
                   int prio = 0);

// The text of a caught Python error, as str(e) gives it.
std::string error_text(const py::Error& e);

// The last path component (the text after the last "/"; all of it without one).
std::string base_name(const std::string& path);

}  // namespace fm::view
