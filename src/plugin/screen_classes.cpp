// The eight screen classes, made at the import in a fixed order. A class with a layout reads its
// layout file in its class statement: a missing file stops the import at that class.
#include "details/details.h"
#include "favourites/favourites.h"
#include "guide/guide.h"
#include "imdb.h"
#include "person/person.h"
#include "search/search.h"

namespace imdb {
namespace {

// skinfile and skin of a class with a layout: the host's plug-in folder joined with
// "Extensions/IMDbZEL/skin/<class>.xml", and that file's whole text. The folder part is the
// same for every class: os.path.join(resolveFilename(SCOPE_PLUGINS), "Extensions/IMDbZEL/skin/"),
// asked of the host once, at the first class with a layout; the class's file name follows it,
// as the one join would put it.
hostkit::Layout read_layout(const py::Ref& g, const hostkit::LayoutReader& layouts, py::Ref& folder,
                            const std::string& class_name) {
    if (!folder) {
        py::Ref plugins = g.item("resolveFilename")(g.item("SCOPE_PLUGINS"));
        folder = g.item("os").attr("path").call("join", plugins, "Extensions/IMDbZEL/skin/");
    }
    return layouts.read(folder + (class_name + ".xml"));
}

// The classes in the order they are made: type(name, (base,), {...}) with, where the class has
// one, its layout, and its methods.
struct ScreenClass {
    const char* name;
    const char* base;  // module-level name of the base class
    bool has_layout;
    void (*add_methods)(py::ClassBuilder&);
    // The guide screen's class tells the console which layout family the desktop width asks
    // for; the same layout serves every width.
    bool prints_width_line;
};
const ScreenClass kScreenClasses[] = {
    {"ZELimdbMainBackdrop", "Screen", true, add_backdrop_screen_methods, false},
    {"ZELimdbMain", "Screen", true, add_guide_screen_methods, true},
    {"ZELimdbAutoStart", "Screen", false, add_autostart_screen_methods, false},
    {"ZELimdbConfirmMovie", "Screen", true, add_result_screen_methods, false},
    {"ZELimdbMoiveInfo", "Screen", true, add_details_screen_methods, false},
    {"ZELimdbPerson", "Screen", true, add_person_screen_methods, false},
    {"ZELimdbFavorites", "Screen", true, add_favorites_screen_methods, false},
    {"YouTubePlayer", "MoviePlayer", false, add_trailer_player_methods, false},
};

}  // namespace

void make_screen_classes(const py::Ref& g) {
    py::ModuleBuilder m(g);
    const hostkit::LayoutReader layouts;
    py::Ref folder;
    for (const ScreenClass& row : kScreenClasses) {
        py::Ref base = g.item(row.base);
        if (row.prints_width_line)
            hostkit::print_skin_width_line(py::str(kPluginName), g.item("size_width").as_long());
        hostkit::Layout layout;
        if (row.has_layout) layout = read_layout(g, layouts, folder, row.name);
        hostkit::add_screen_class(m, row.name, base, layout, row.add_methods);
    }
}

}  // namespace imdb
