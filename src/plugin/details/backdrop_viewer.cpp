// ZELimdbMainBackdrop: shows one picture file, the film's backdrop, at its own size in pixels on
// the 1920 x 1080 screen. A narrower picture is centred horizontally, and then also vertically
// when it is lower than the screen; a wider one stays at the top-left corner. OK, EXIT and blue
// close it.
#include "details.h"
#include "hostkit.h"

namespace imdb {
namespace {

using hostkit::kFullHdHeight;
using hostkit::kFullHdWidth;

py::Ref init(py::Call& c) {
    py::Ref self = c[0];
    py::Ref session = c[1];
    self.set_attr("session", session);
    c.global("Screen").attr("__init__")(self, session);
    self.set_attr("skinName", py::str("ZELimdbMainBackdrop"));
    self.set_attr("slika", py::builtin("str")(c[2]));
    self.set_item("mBackdrop", c.global("Pixmap")());
    self.set_item("myActionMap",
                  hostkit::action_map(c, self, {"SetupActions", "ColorActions", "MenuActions"},
                                      {{"ok", "close"}, {"cancel", "close"}, {"blue", "close"}}, -1));
    self.attr("onLayoutFinish").call("append", self.attr("LayoutFinished"));
    return py::None();
}

// Gives the widget the picture's own size and its place on the screen. Fails when the picture
// library cannot read the file; the widget then keeps what the layout gave it.
void fit_widget_to_picture(const py::Call& c, const py::Ref& widget, const py::Ref& path) {
    py::Ref size = py::closing(c.global("Image").call("open", path),
                               [](const py::Ref& picture) { return picture.attr("size"); });
    const long long width = size.item(0).as_long();
    const long long height = size.item(1).as_long();
    widget.call("resize", c.global("eSize")(width, height));
    long long left = 0, top = 0;
    // Whole pixels: the halves of odd sizes drop their remainder. A picture as wide as the
    // screen stays at the top edge however low it is.
    if (width < kFullHdWidth) {
        left = kFullHdWidth / 2 - width / 2;
        if (height < kFullHdHeight) top = kFullHdHeight / 2 - height / 2;
    }
    widget.call("move", c.global("ePoint")(left, top));
}

py::Ref LayoutFinished(py::Call& c) {
    py::Ref self = c[0];
    py::Ref path = self.attr("slika");
    if (!c.global("fileExists")(path).truthy()) return py::None();
    // Loaded past the loader's cache: the backdrop file is rewritten for every film.
    py::Ref png;
    hostkit::ignore_errors([&] { png = c.global("LoadPixmap")(path, py::kw("cached", false)); });
    // A file the loader cannot read (or a name it refuses) leaves the viewer empty.
    if (!png || png.is_none()) return py::None();
    py::Ref backdrop = self.item("mBackdrop");
    hostkit::ignore_errors([&] { fit_widget_to_picture(c, backdrop.attr("instance"), path); });
    backdrop.call("setPixmap", png);
    return py::None();
}

const hostkit::MethodRow kMethods[] = {
    {"__init__", "self, session, slika", init},
    {"LayoutFinished", "self", LayoutFinished},
};

}  // namespace

void add_backdrop_screen_methods(py::ClassBuilder& cls) { hostkit::add_methods(cls, kMethods); }

}  // namespace imdb
