// The eight screen classes, created in a fixed order. A class with a layout reads its layout
// file while it is created: a missing file stops the import at that class.
#include "details_parts.h"
#include "guide_parts.h"
#include "imdb.h"

namespace imdb {
namespace {

// skinfile and skin of a class with a layout: the host's plug-in folder joined with
// "Extensions/IMDbZEL/skin/<class>.xml", and that file's whole text.
void add_layout(const py::Ref& g, py::ClassBuilder& cls) {
    py::Ref plugins = g.item("resolveFilename")(g.item("SCOPE_PLUGINS"));
    hostkit::set_layout(cls, g.item("os").attr("path").call("join", plugins,
                                                            "Extensions/IMDbZEL/skin/" + cls.name() + ".xml"));
}

void make(const py::Ref& g, py::ClassBuilder& cls) { g.set_item(cls.name().c_str(), cls.build()); }

}  // namespace

void make_screen_classes(const py::Ref& g) {
    py::Ref screen = g.item("Screen");
    {
        py::ClassBuilder cls(g, "ZELimdbMainBackdrop", {screen});
        add_layout(g, cls);
        add_backdrop_screen_methods(cls);
        make(g, cls);
    }
    {
        py::ClassBuilder cls(g, "ZELimdbMain", {screen});
        // The guide screen's class tells the console which layout family the desktop width asks
        // for; the same layout serves every width.
        hostkit::print_skin_width_line(py::str(kPluginName), g.item("size_width").as_long());
        add_layout(g, cls);
        add_guide_screen_methods(cls);
        make(g, cls);
    }
    {
        py::ClassBuilder cls(g, "ZELimdbAutoStart", {screen});
        add_autostart_screen_methods(cls);
        make(g, cls);
    }
    {
        py::ClassBuilder cls(g, "ZELimdbConfirmMovie", {screen});
        add_layout(g, cls);
        add_result_screen_methods(cls);
        make(g, cls);
    }
    {
        py::ClassBuilder cls(g, "ZELimdbMoiveInfo", {screen});
        add_layout(g, cls);
        add_details_screen_methods(cls);
        make(g, cls);
    }
    {
        py::ClassBuilder cls(g, "ZELimdbPerson", {screen});
        add_layout(g, cls);
        add_person_screen_methods(cls);
        make(g, cls);
    }
    {
        py::ClassBuilder cls(g, "ZELimdbFavorites", {screen});
        add_layout(g, cls);
        add_favorites_screen_methods(cls);
        make(g, cls);
    }
    {
        py::ClassBuilder cls(g, "YouTubePlayer", {g.item("MoviePlayer")});
        add_trailer_player_methods(cls);
        make(g, cls);
    }
}

}  // namespace imdb
