// ZELmain.cancel, About, getPluginVersion and Info: the EXIT, blue and info keys.
#include "operations.h"

namespace fm::operations {

namespace {

// The package whose installed version the About box shows.
const char* const kVersionQuery = "opkg list-installed enigma2-plugin-systemplugins-filemanager-zel";

bool in_list(const py::Ref& value, const py::Ref& list) { return list.contains(value); }

}  // namespace

// cancel(self): EXIT hides a message box that was shown without taking the keys (the
// small-display notice); otherwise it closes the file manager.
py::Ref cancel(py::Call& c) {
    const py::Ref& self = c[0];
    py::Ref box = ScreenState(self).box();
    if (box.attr("Shown").truthy()) {
        box.call("stop");
        return py::None();
    }
    self.call("close");
    return py::None();
}

// About(self): folder name as title, installed version and year as text.
py::Ref About(py::Call& c) {
    const py::Ref& self = c[0];
    py::Ref title = c.global("_FOLDER_NAME").call("replace", "ZEL", "-ZEL");
    py::Ref version = self.call("getPluginVersion");
    py::Ref message = join({py::str("v. "), version, py::str("\nNivra - "), c.global("_GODINA")});
    hostkit::message_box(self, title, message, "information");
    return py::None();
}

// getPluginVersion(self): the version field of the package manager's listing, or "n/a" when
// the package is not installed, the listing cannot be read or anything else goes wrong.
py::Ref getPluginVersion(py::Call& c) {
    const py::Ref& self = c[0];
    py::Ref version = py::str("n/a");
    hostkit::ignore_errors([&] {
        py::Ref result = self.call("execute", kVersionQuery);
        py::Ref sep = py::str(" - ");
        if (!result.truthy() || !result.contains(sep)) return;
        py::Ref field = result.call("split", sep).item(1).call("strip");
        if (field.truthy()) version = field;
    });
    return version;
}

// Info(self): information on the selected entry of the active pane. Movie, music and picture
// files first offer the choice between the file information and the media details.
py::Ref Info(py::Call& c) {
    const py::Ref& self = c[0];
    py::Ref pane = ScreenState(self).active();
    py::Ref folder = pane.call("getCurrentDirectory");
    if (folder.is_none()) return py::None();
    py::Ref name = pane.call("getFilename");
    if (name.is_none()) return py::None();

    py::Ref filename, extension;
    if (pane.call("canDescent").truthy()) {
        filename = pane.call("getFilename");
        extension = py::str("");
    } else {
        filename = pane.call("getCurrentDirectory") + pane.call("getFilename");
        extension = filename.call("split", ".").item(-1).call("lower");
    }
    self.set_attr("extension", extension);
    if (filename.call("endswith", "/").truthy()) filename = filename.slice(nullptr, -1);
    self.set_attr("filename_to_get_info", filename);

    if (in_list(extension, c.global("EXTENSIONS_MOVIE")) || in_list(extension, c.global("EXTENSIONS_MUSIC")) ||
        in_list(extension, c.global("EXTENSIONS_PICTURE"))) {
        hostkit::centred_popup(self,
                               {hostkit::translated_row(c, "Regular File/Folder Info", keys::kFileInfo),
                                hostkit::translated_row(c, "Metadata Info", keys::kMediaInfo)},
                               200);
        return py::None();
    }
    self.call("ZELdialogFileInfoStart", self.attr("filename_to_get_info"), py::kw("useWebInfo", true),
              py::kw("extension", self.attr("extension")));
    return py::None();
}

}  // namespace fm::operations
