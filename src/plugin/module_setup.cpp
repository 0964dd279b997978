// Set-up of the module `plugin` (package Plugins.Extensions.IMDbZEL): runs once at import, top
// to bottom. A step that fails stops the import, so nothing after it exists.
#include "guide/guide.h"
#include "imdb.h"
#include "pictures/pictures.h"

namespace imdb {
namespace {

// Host names, bound unconditionally: a missing one stops the import.
void bind_host_names(const py::Ref& g) {
    // Each row pairs a Python module with the names taken from it. Other code looks them up in g
    // by the same string, some during set-up (getDesktop, ConfigText, fileExists) and some only
    // when a screen runs (EPGList in the guide's constructor), so a dropped row may surface late.
    hostkit::bind_imports(
        g, {
               {"Screens.Screen", {"Screen"}},
               {"Components.Label", {"Label"}},
               {"Components.Pixmap", {"Pixmap"}},
               {"Tools.LoadPixmap", {"LoadPixmap"}},
               {"Components.Sources.List", {"List"}},
               {"Components.MenuList", {"MenuList"}},
               {"Screens.MessageBox", {"MessageBox"}},
               {"Plugins.Plugin", {"PluginDescriptor"}},
               {"Screens.InfoBar", {"MoviePlayer"}},
               {"Screens.VirtualKeyBoard", {"VirtualKeyBoard"}},
               {"Components.ActionMap", {"ActionMap"}},
               {"Components.Sources.Event", {"Event"}},
               {"Screens.EventView", {"EventViewBase"}},
               {"ServiceReference", {"ServiceReference"}},
               {"Screens.EpgSelection", {"EPGSelection"}},
               {"Components.EpgList", {"EPGList", "EPG_TYPE_SINGLE"}},
               {"Components.Sources.ServiceEvent", {"ServiceEvent"}},
               {"Components.config", {"ConfigText"}},
               {"enigma", {"eTimer", "getDesktop", "eServiceCenter", "eServiceReference", "ePoint", "eSize"}},
               {"Tools.Directories", {"resolveFilename", "SCOPE_PLUGINS", "fileExists"}},
           });
}

// A row without names binds the module itself; threading has two rows because both the module and
// its Thread class are bound.
void bind_runtime(const py::Ref& g) {
    // import urllib.request, urllib.parse, urllib.error: each binds the package `urllib`
    hostkit::bind_imports(g, {{"os"},
                              {"re"},
                              {"json"},
                              {"urllib.request"},
                              {"urllib.parse"},
                              {"urllib.error"},
                              {"shutil"},
                              {"threading"},
                              {"threading", {"Thread"}},
                              {"requests"},
                              {"multiprocessing.pool", {"ThreadPool"}}});
    // The picture library: PIL's Image, else a top-level Image module.
    if (!hostkit::ignore_errors([&] { hostkit::bind_imports(g, {{"PIL", {"Image"}}}); }))
        hostkit::bind_imports(g, {{"Image"}});
    // linecache must be bound before make_module_values: read_version looks it up inside
    // ignore_errors, so without it the version text would just be empty.
    hostkit::bind_imports(g, {{"linecache"}, {"future", {"standard_library"}}});
    g.item("standard_library").call("install_aliases");
    hostkit::bind_imports(g, {{"past.utils", {"old_div"}}});
}

// The trailing 1 is the relative import level, as in "from .movie import Movie"; an empty module
// name means the package itself, and trailer is bound under the name TRAILER.
void bind_siblings(const py::Ref& g) {
    hostkit::bind_imports(g, {{"", {"_"}, 1},
                              {"movie", {"Movie"}, 1},
                              {"extra", {"ZELimdbExtraInfo"}, 1},
                              {"ZELMessage", {"ZELMessage"}, 1},
                              {"", {"trailer as TRAILER"}, 1}});
}

// g is the module's own dictionary, so whatever a step stores there becomes a module attribute
// that later steps and c.global can read.
void setup(const py::Ref& module) {
    py::Ref g = module.attr("__dict__");
    bind_names(g);
    // Needs bind_names first, since it calls getDesktop, fileExists and ConfigText out of g.
    make_module_values(g);
    make_bcolors(g);
    make_screen_classes(g);
    define_utilities_first(g);
    // The bodies look up names such as autostart and ZELimdbMain when called, so those need not
    // exist yet at this step.
    define_plugin_entries(g);
    define_guide_hooks(g);
    define_utilities_second(g);
}

}  // namespace

void bind_names(const py::Ref& g) {
    bind_host_names(g);
    bind_runtime(g);
    bind_siblings(g);
}

void make_bcolors(const py::Ref& g) {
    // Colour prefixes of label texts; the question marks are literal characters.
    py::ClassBuilder cls(g, "bcolors", {});
    // The doubled backslash is C++ escaping: the stored text has one backslash, then c and eight
    // characters.
    cls.attr("YELLOW", py::str("\\c00??;?00"));
    cls.attr("BLUE", py::str("\\c000F5FA5"));
    cls.attr("BLUE2", py::str("\\c0000????"));
    cls.attr("WHITE", py::str("\\c00??????"));
    cls.attr("GREEN", py::str("\\c000F5FA5"));
    py::ModuleBuilder(g).attr("bcolors", cls.build());
}

// ---- small shared helpers -----------------------------------------------------------------
bool starts_with(const py::Ref& text, const char* prefix) {
    // Converting first lets non-text values through: the number 12 matches the prefix "1", and
    // None is compared as "None".
    return py::builtin("str")(text).call("startswith", prefix).truthy();
}

}  // namespace imdb

// setup has internal linkage, so this line must stay in the same source file as its definition.
PYGLUE_MODULE(plugin, imdb::setup)
