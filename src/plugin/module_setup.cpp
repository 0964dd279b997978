// Set-up of the module `plugin` (package Plugins.Extensions.IMDbZEL): runs once at import, top
// to bottom. A step that fails stops the import, so nothing after it exists.
#include "guide_parts.h"
#include "imdb.h"

namespace imdb {
namespace {

struct Binding {
    const char* module;
    std::vector<std::pair<std::string, std::string>> names;
};

// Host names, bound unconditionally: a missing one stops the import.
const std::vector<Binding>& host_bindings() {
    static const std::vector<Binding> table = {
        {"Screens.Screen", {{"Screen", "Screen"}}},
        {"Components.Label", {{"Label", "Label"}}},
        {"Components.Pixmap", {{"Pixmap", "Pixmap"}}},
        {"Tools.LoadPixmap", {{"LoadPixmap", "LoadPixmap"}}},
        {"Components.Sources.List", {{"List", "List"}}},
        {"Components.MenuList", {{"MenuList", "MenuList"}}},
        {"Screens.MessageBox", {{"MessageBox", "MessageBox"}}},
        {"Plugins.Plugin", {{"PluginDescriptor", "PluginDescriptor"}}},
        {"Screens.InfoBar", {{"MoviePlayer", "MoviePlayer"}}},
        {"Screens.VirtualKeyBoard", {{"VirtualKeyBoard", "VirtualKeyBoard"}}},
        {"Components.ActionMap", {{"ActionMap", "ActionMap"}}},
        {"Components.Sources.Event", {{"Event", "Event"}}},
        {"Screens.EventView", {{"EventViewBase", "EventViewBase"}}},
        {"ServiceReference", {{"ServiceReference", "ServiceReference"}}},
        {"Screens.EpgSelection", {{"EPGSelection", "EPGSelection"}}},
        {"Components.EpgList", {{"EPGList", "EPGList"}, {"EPG_TYPE_SINGLE", "EPG_TYPE_SINGLE"}}},
        {"Components.Sources.ServiceEvent", {{"ServiceEvent", "ServiceEvent"}}},
        {"Components.config", {{"ConfigText", "ConfigText"}}},
        {"enigma",
         {{"eTimer", "eTimer"},
          {"getDesktop", "getDesktop"},
          {"eServiceCenter", "eServiceCenter"},
          {"eServiceReference", "eServiceReference"},
          {"ePoint", "ePoint"},
          {"eSize", "eSize"}}},
        {"Tools.Directories",
         {{"resolveFilename", "resolveFilename"}, {"SCOPE_PLUGINS", "SCOPE_PLUGINS"}, {"fileExists", "fileExists"}}},
    };
    return table;
}

void bind_runtime(const py::Ref& g) {
    for (const char* name : {"os", "re", "json"}) g.set_item(name, py::import(name));
    // import urllib.request, urllib.parse, urllib.error binds the package `urllib`
    for (const char* name : {"urllib.request", "urllib.parse", "urllib.error"}) py::import(name);
    g.set_item("urllib", py::import("urllib"));
    g.set_item("shutil", py::import("shutil"));
    g.set_item("threading", py::import("threading"));
    py::from_import_into(g, "threading", {{"Thread", "Thread"}});
    g.set_item("requests", py::import("requests"));
    py::from_import_into(g, "multiprocessing.pool", {{"ThreadPool", "ThreadPool"}});
    // The picture library: PIL's Image, else a top-level Image module.
    if (!hostkit::ignore_errors([&] { py::from_import_into(g, "PIL", {{"Image", "Image"}}); }))
        g.set_item("Image", py::import("Image"));
    g.set_item("linecache", py::import("linecache"));
    py::from_import_into(g, "future", {{"standard_library", "standard_library"}});
    g.item("standard_library").call("install_aliases");
    py::from_import_into(g, "past.utils", {{"old_div", "old_div"}});
}

void bind_siblings(const py::Ref& g) {
    py::from_import_into(g, "", {{"_", "_"}}, 1);
    py::from_import_into(g, "movie", {{"Movie", "Movie"}}, 1);
    py::from_import_into(g, "extra", {{"ZELimdbExtraInfo", "ZELimdbExtraInfo"}}, 1);
    py::from_import_into(g, "ZELMessage", {{"ZELMessage", "ZELMessage"}}, 1);
    py::from_import_into(g, "", {{"trailer", "TRAILER"}}, 1);
}

void setup(const py::Ref& module) {
    py::Ref g = module.attr("__dict__");
    bind_names(g);
    make_module_values(g);
    make_bcolors(g);
    make_screen_classes(g);
    define_utilities_first(g);
    define_plugin_entries(g);
    define_guide_hooks(g);
    define_utilities_second(g);
}

}  // namespace

void bind_names(const py::Ref& g) {
    for (const Binding& b : host_bindings()) py::from_import_into(g, b.module, b.names);
    bind_runtime(g);
    bind_siblings(g);
}

void make_bcolors(const py::Ref& g) {
    // Colour prefixes of label texts; the question marks are literal characters.
    py::ClassBuilder cls(g, "bcolors", {});
    cls.attr("YELLOW", py::str("\\c00??;?00"));
    cls.attr("BLUE", py::str("\\c000F5FA5"));
    cls.attr("BLUE2", py::str("\\c0000????"));
    cls.attr("WHITE", py::str("\\c00??????"));
    cls.attr("GREEN", py::str("\\c000F5FA5"));
    g.set_item("bcolors", cls.build());
}

// ---- small shared helpers -----------------------------------------------------------------
bool starts_with(const py::Ref& text, const char* prefix) {
    return py::builtin("str")(text).call("startswith", prefix).truthy();
}

}  // namespace imdb

PYGLUE_MODULE(plugin, imdb::setup)
