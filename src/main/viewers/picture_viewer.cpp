// ZELPreviewImageFile: the picture viewer. It shows the opened picture, its name and its place
// among the folder's pictures, steps with Left and Right through them (wrapping at both ends)
// and closes with OK or Back. A picture is shown either scaled through the host's picture
// decoder (GIF and BMP always, every picture when stretching is on) or at its own size,
// centred on the 1920 x 1080 screen.
#include <string>

#include "viewers.h"

namespace fm::viewers {

namespace {

py::Ref pixmap_path(const py::Call& c, const char* picture) {
    return c.global("_PLUGIN_PATH") + "/skin/images/" + picture;
}

py::Ref load_pixmap(const py::Call& c, const py::Ref& path) {
    return global_or_import(c, "LoadPixmap", "Tools.LoadPixmap")(py::kw("cached", false), py::kw("path", path));
}

py::Ref backdrop_instance(const py::Ref& self) { return self.item("mBackdrop").attr("instance"); }

// "3 of 12": the place of the shown picture and the number of listed pictures.
py::Ref count_text(const py::Call& c, long long index, py::ssize_t total) {
    return join({py::str(std::to_string(index + 1)), py::str(" "), tr(c, "of"), py::str(" "),
                 py::str(std::to_string(total))});
}

void show_labels(const py::Call& c, const py::Ref& self, const py::Ref& entry) {
    self.item("name").call("setText", base_name(entry.str()));
    self.item("count").call("setText", count_text(c, self.attr("index").as_long(), self.attr("list").len()));
}

void show_error(const py::Ref& self, const py::Error& e) {
    self.attr("cacheDialog").call("start", -1, "Error", hostkit::error_text(e), py::kw("ikona", "error"),
                                  py::kw("red", false), py::kw("YesNo", false));
}

// ---------------------------------------------------------------------------------- screen

py::Ref init(py::Call& c) {
    py::Ref self = c[0];
    py::Ref session = c[1];
    self.set_attr("session", session);
    global_or_import(c, "Screen", "Screens.Screen").attr("__init__")(self, session);
    self.set_attr("skinName", py::str("ZELPreviewImageFile"));
    self.set_attr("file_name", c[2]);

    py::Ref pixmap = global_or_import(c, "Pixmap", "Components.Pixmap");
    py::Ref label = global_or_import(c, "Label", "Components.Label");
    self.set_item("mBackdrop", pixmap());
    self.set_item("pic_left", pixmap());
    self.set_item("pic_right", pixmap());
    self.set_item("name", label(""));
    self.set_item("count", label(""));
    self.set_item("actions", hostkit::action_map(c, self,
                                                 {"OkCancelActions", "EPGSelectActions", "WizardActions",
                                                  "ColorActions", "NumberActions", "MenuActions",
                                                  "MoviePlayerActions", "SetupActions"},
                                                 {{"ok", "Nista"},
                                                  {"back", "exitPreview"},
                                                  {"left", "KeyLeft"},
                                                  {"right", "KeyRight"}},
                                                 -1));
    self.set_attr("cacheDialog", session.call("instantiateDialog", c.global("ZELMessage")));
    self.attr("onLayoutFinish").call("append", self.attr("layoutFinished"));
    py::Ref picload = global_or_import(c, "ePicLoad", "enigma")();
    self.set_attr("picload", picload);
    picload.attr("PictureData").call("get").call("append", self.attr("showPic"));
    return py::None();
}

py::Ref layoutFinished(py::Call& c) {
    py::Ref self = c[0];
    py::Ref stretch = setting_or(c, "stretchImages", py::False());
    self.set_attr("_STRETCH_IMAGE", stretch);
    self.set_attr("index", py::integer(0));
    // Until the folder is listed the keys have nothing to step through.
    self.set_attr("list", py::list({}));
    py::Ref file_name = self.attr("file_name");
    if (!global_or_import(c, "fileExists", "Tools.Directories")(file_name).truthy()) return py::None();

    hostkit::handle_errors([&] { self.call("doProcessImage", file_name, stretch); },
                           [&](const py::Error& e) { show_error(self, e); });
    const std::string path = file_name.str();
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    py::Ref pictures = self.call("getAllimages", folder);
    self.set_attr("list", pictures);
    // Start at the opened picture's place, so the count and the steps start from there.
    if (pictures.contains(file_name)) self.set_attr("index", pictures.call("index", file_name));
    show_labels(c, self, file_name);
    if (pictures.len() > 1) {
        self.item("pic_left").attr("instance").call("setPixmap", load_pixmap(c, pixmap_path(c, "left_arrow.png")));
        self.item("pic_right").attr("instance").call("setPixmap", load_pixmap(c, pixmap_path(c, "right_arrow.png")));
    }
    return py::None();
}

py::Ref getAllimages(py::Call& c) {
    std::string folder = c[1].str();
    if (folder.empty() || folder.back() != '/') folder += "/";
    py::Ref result = py::list({});
    py::Ref endings = py::tuple({py::str(".jpg"), py::str(".png"), py::str("jpeg"), py::str("bmp"), py::str("gif")});
    // What was found before a failure is the result.
    hostkit::ignore_errors([&] {
        for (const py::Ref& entry : py::import("os").call("listdir", folder)) {
            if (entry.call("lower").call("endswith", endings).truthy())
                result.call("append", py::str(folder + entry.str()));
        }
    });
    return result;
}

// ------------------------------------------------------------------------------ navigation

// Steps to the entry at the new index; false when the list has no such entry.
bool step_to(const py::Call& c, const py::Ref& self, long long index, bool report_failure) {
    py::Ref pictures = self.attr("list");
    self.set_attr("index", py::integer(index));
    if (index < 0 || index >= pictures.len()) {
        self.set_attr("index", py::integer(0));
        return false;
    }
    py::Ref entry = pictures.item(index);
    auto process = [&] { self.call("doProcessImage", entry, self.attr("_STRETCH_IMAGE")); };
    if (report_failure)
        hostkit::handle_errors(process, [&](const py::Error& e) { show_error(self, e); });
    else
        process();
    show_labels(c, self, entry);
    return true;
}

py::Ref keyLeft(py::Call& c) {
    py::Ref self = c[0];
    long long index = self.attr("index").as_long();
    if (index < 1) index = self.attr("list").len();
    step_to(c, self, index - 1, true);
    return py::None();
}

py::Ref keyRight(py::Call& c) {
    py::Ref self = c[0];
    long long index = self.attr("index").as_long();
    const long long total = self.attr("list").len();
    index = index >= total - 1 ? 0 : index + 1;
    step_to(c, self, index, true);
    return py::None();
}

py::Ref nista(py::Call& c) {
    c[0].call("exitPreview");
    return py::None();
}

py::Ref exitPreview(py::Call& c) {
    py::Ref self = c[0];
    py::Ref dialog = self.attr("cacheDialog");
    if (dialog.attr("Shown").truthy()) {
        dialog.call("stop");
        return py::None();
    }
    if (self.has_attr("picload")) self.del_attr("picload");
    self.call("close");
    return py::None();
}

// --------------------------------------------------------------------------- one picture

py::Ref doProcessImage(py::Call& c) {
    py::Ref self = c[0];
    const py::Ref& filename = c[1];
    const bool stretch = c[2].truthy();
    std::string lowered = filename.call("lower").str();
    std::string last4 = lowered.size() >= 4 ? lowered.substr(lowered.size() - 4) : lowered;
    py::Ref instance = backdrop_instance(self);
    if (last4 == ".gif" || last4 == ".bmp" || stretch) {
        py::Ref scale = c.global("getScale")();
        py::Ref size = instance.call("size");
        py::Ref picload = self.attr("picload");
        picload.call("setPara", py::tuple({size.call("width"), size.call("height"), scale.item(0), scale.item(1),
                                           py::True(), py::integer(1), py::str("#00000000")}));
        picload.call("startDecode", filename);
        return py::None();
    }
    // Own size, centred on the 1920 x 1080 screen; pictures larger than it start at its edge.
    py::Ref picture = c.global("Image").call("open", filename);
    py::Ref dimensions = picture.attr("size");
    picture.call("close");
    const long long width = dimensions.item(0).as_long();
    const long long height = dimensions.item(1).as_long();
    instance.call("resize", global_or_import(c, "eSize", "enigma")(width, height));
    double left = 0, top = 0;
    if (width < hostkit::kFullHdWidth) left = hostkit::kFullHdWidth / 2 - width / 2.0;
    if (height < hostkit::kFullHdHeight) top = hostkit::kFullHdHeight / 2 - height / 2.0;
    // Half pixels of odd sizes are dropped: the host's points are whole pixels.
    instance.call("move", global_or_import(c, "ePoint", "enigma")(static_cast<long long>(left),
                                                                  static_cast<long long>(top)));
    // A picture the loader cannot read shows the blank picture.
    py::Ref pixmap;
    hostkit::ignore_errors([&] { pixmap = load_pixmap(c, filename); });
    if (!pixmap || pixmap.is_none()) pixmap = load_pixmap(c, pixmap_path(c, "blank.png"));
    instance.call("setPixmap", pixmap);
    return py::None();
}

py::Ref showPic(py::Call& c) {
    py::Ref self = c[0];
    if (!self.has_attr("picload")) return py::None();  // the viewer has closed meanwhile
    py::Ref data = self.attr("picload").call("getData");
    if (data.is_none()) return py::None();
    backdrop_instance(self).call("setPixmap", data);
    self.item("mBackdrop").call("show");
    return py::None();
}

// The class's methods in the order the class defines them.
const hostkit::MethodRow kMethods[] = {
    {"__init__", "self, session, filename", init},
    {"layoutFinished", "self", layoutFinished},
    {"getAllimages", "self, path", getAllimages},
    {"KeyLeft", "self", keyLeft},
    {"KeyRight", "self", keyRight},
    {"Nista", "self", nista},
    {"exitPreview", "self", exitPreview},
    {"doProcessImage", "self, filename, stretch=False", doProcessImage},
    {"showPic", "self, picInfo=''", showPic},
};

}  // namespace

void add_picture_viewer_methods(py::ClassBuilder& cls) { hostkit::add_methods(cls, kMethods); }

}  // namespace fm::viewers
