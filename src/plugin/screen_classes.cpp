// The module's screen classes, made at the import in a fixed order. A class with a layout reads its
// layout file in its class statement: a missing file stops the import at that class.
#include "details/details.h"
#include "favourites/favourites.h"
#include "guide/guide.h"
#include "imdb.h"
#include "person/person.h"
#include "search/search.h"

namespace imdb {
namespace {

// The classes in the order they are made: type(name, (base,), {...}) with, where the class has
// one, its layout (the file named after the class), and its methods. The guide screen's class
// tells the console which layout family the desktop width asks for; the same layout serves
// every width.
const hostkit::ScreenClassRow kScreenClasses[] = {
    {"ZELimdbMainBackdrop", "Screen", "ZELimdbMainBackdrop.xml", add_backdrop_screen_methods, false},
    {"ZELimdbMain", "Screen", "ZELimdbMain.xml", add_guide_screen_methods, true},
    {"ZELimdbAutoStart", "Screen", nullptr, add_autostart_screen_methods, false},
    {"ZELimdbConfirmMovie", "Screen", "ZELimdbConfirmMovie.xml", add_result_screen_methods, false},
    {"ZELimdbMoiveInfo", "Screen", "ZELimdbMoiveInfo.xml", add_details_screen_methods, false},
    {"ZELimdbPerson", "Screen", "ZELimdbPerson.xml", add_person_screen_methods, false},
    {"ZELimdbFavorites", "Screen", "ZELimdbFavorites.xml", add_favorites_screen_methods, false},
    {"YouTubePlayer", "MoviePlayer", nullptr, add_trailer_player_methods, false},
};

}  // namespace

void make_screen_classes(const py::Ref& g) {
    py::ModuleBuilder m(g);
    // The layouts' folder: os.path.join(resolveFilename(SCOPE_PLUGINS), "Extensions/IMDbZEL/skin/"),
    // asked of the host once, at the first class with a layout; each file's name follows it, as
    // the one join would put it.
    py::Ref folder;
    auto layout_folder = [&g, &folder] {
        if (!folder) {
            py::Ref plugins = g.item("resolveFilename")(g.item("SCOPE_PLUGINS"));
            folder = g.item("os").attr("path").call("join", plugins, "Extensions/IMDbZEL/skin/");
        }
        return folder;
    };
    hostkit::add_screen_classes(m, kScreenClasses, {[] { return py::str(kPluginName); }, layout_folder});
}

}  // namespace imdb
