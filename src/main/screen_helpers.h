// Small helpers shared by the method bodies of the file manager's screens.
#pragma once
#include "hostkit.h"
#include "pyglue.h"

#include <initializer_list>
#include <string>

namespace fm {

using hostkit::global_or_import;
using hostkit::join;
using hostkit::tr;

// The file manager's section of the host's settings tree: config.plugins.filemanagerzel.
constexpr const char* kSettingsSection = "filemanagerzel";

// The value of the file manager's setting `name` (may raise).
inline py::Ref setting_value(const py::Call& c, const char* name) {
    return hostkit::setting(c, kSettingsSection, name).attr("value");
}
// The value of the setting, or `fallback` when it cannot be read.
inline py::Ref setting_or(const py::Call& c, const char* name, const py::Ref& fallback,
                          hostkit::SettingRead read = hostkit::SettingRead::value) {
    return hostkit::setting_or(c, kSettingsSection, name, fallback, read);
}

// One console line behind the plug-in's name (the module-level _PLUGIN_NAME, read when used).
inline void console(const py::Call& c, std::initializer_list<py::Ref> parts) {
    hostkit::console_line(c.global("_PLUGIN_NAME"), parts);
}

// The two panes, by the names the screen stores them under.
inline py::Ref pane(const py::Ref& self, const char* key) { return self.item(key); }

}  // namespace fm
