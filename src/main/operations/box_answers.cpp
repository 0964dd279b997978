// ZELdialogResponse: OK in the message box. Only a "yes" to a Yes/No question that the screen
// itself asked carries out the pending key (popup_response1): removing a network source, opening
// a big text file anyway, installing a package, or handing a copy, move or delete to the transfer
// worker. Whether the box on screen is such a question is the screen's own record of the box it
// started (the box says nothing of what it shows, and its answer is that of the last Yes/No box):
// OK on an error, information or busy box only closes it, and a question left by any way is
// over. A handled key is cleared as well, so that no later OK can repeat an earlier delete, move
// or install.
#include "operations.h"

namespace fm::operations {
namespace {

// Writes `parser` in INI form over the remotes file at `path`, through a temporary file renamed
// over it, so a failed write leaves the old file as it was.
void replace_file(const py::Ref& path, const py::Ref& parser) {
    py::Ref text = py::import("io").attr("StringIO")();
    parser.call("write", text);
    hostkit::replace_file_content(path, text.call("getvalue").call("encode", "utf-8"));
}

// Removes the remote of the selected device-list row: unmounts it, takes its section out of the
// shared reader and out of the remotes file, then refreshes the panes and closes the box.
void remove_source(const py::Call& c, const py::Ref& self) {
    py::Ref name = ScreenState(self).selected_name();
    c.global("rCloud").call("unmount", name);

    py::Ref path = c.global("_RCLONE_CONFIG");
    py::Ref failure;  // the error text of a failed rewrite
    hostkit::handle_errors(
        [&] {
            py::Ref section = third_field(name);
            if (c.global("os").attr("path").call("isfile", path).truthy()) {
                // The file is rewritten from what it holds now, less the section: sections that the
                // shared reader still remembers from earlier readings are not brought back. Values
                // and key names are kept as written.
                py::Ref text = py::read_file(path);
                auto parse_into = [&](const py::Ref& parser) {
                    parser.call("read_file", py::import("io").attr("StringIO")(text), path);
                };
                py::Ref fresh = c.global("ConfigParser")(py::kw("interpolation", py::None()));
                fresh.set_attr("optionxform", py::builtin("str"));
                parse_into(fresh);
                // The shared reader keeps accumulating what it reads, less the removed remote.
                hostkit::ignore_errors([&] { parse_into(c.global("config_INI")); });
                hostkit::ignore_errors([&] { c.global("config_INI").call("remove_section", section); });
                if (fresh.call("remove_section", section).truthy()) replace_file(path, fresh);
            }
        },
        [&](const py::Error& e) { failure = hostkit::error_text(e); });
    self.call("doRefresh");
    if (failure) {
        // The error takes the question's place; the file is as it was.
        hostkit::error_box_text(c, self,
                                join({tr(c, "The remotes file could not be changed."), py::str("\n"), failure}));
        return;
    }
    self.call("ZELdialogStop");
}

void install(const py::Call& c, const py::Ref& self, const py::Ref& package) {
    self.call("ZELdialogStop");
    self.set_attr("InstallNesto", c.global("InstallSomething")(self.attr("session"), py::list({package})));
    self.attr("InstallNesto").call("__installRST__");
}

// Copy, move or delete after "yes": the folders are tested for write permission, then the job
// goes to the transfer worker with the refresh waiter started first.
void transfer(const py::Call& c, const py::Ref& self, const std::string& key) {
    const ScreenState s(self);
    py::Ref source_folder = s.source().call("getCurrentDirectory");
    py::Ref target_folder = s.target().call("getCurrentDirectory");
    const char* refusal = nullptr;
    if (key == keys::kCopy) {
        if (!writable(c, target_folder)) refusal = "Destination folder is read-only.";
    } else if (key == keys::kMove) {
        if (!writable(c, target_folder) || !writable(c, source_folder))
            refusal = "Source or destination folder is read-only.";
    } else if (!writable(c, source_folder)) {
        refusal = "Source folder is read-only.";
    }
    if (refusal) {
        hostkit::error_box(c, self, refusal);  // in the question's place, without closing the box
        return;
    }
    std::string kind = key;
    if (s.active().call("canDescent").truthy()) kind += "_folder";

    py::start_worker(c.globals(), "refresh", [self](py::Call&) -> py::Ref { return self.call("newRefresh"); });
    self.attr("cacheDialogDownload")
        .call("start", source_folder, target_folder, s.selected_name(), kind, self.attr("png1"));
    self.call("ZELdialogStop");
}

}  // namespace

py::Ref ZELdialogResponse(py::Call& c) {
    const py::Ref& self = c[0];
    const ScreenState s(self);
    if (!s.box_asks_yes_no() || s.box().call("response").call("lower").str() != "yes") {
        self.call("ZELdialogStop");
        return py::None();
    }
    py::Ref pending = s.pending_key();
    const std::string key = pending.is_none() ? std::string() : pending.str();
    // The key is handled now, whatever comes of it.
    if (!pending.is_none()) s.clear_pending_key();

    if (key == keys::kRemoveSource) {
        remove_source(c, self);
    } else if (key == keys::kOpenBigText) {
        self.attr("session").call("open", c.global("ZELPreviewTextFile"), self.attr("filename_to_open_as_text"));
        self.call("ZELdialogStop");
    } else if (key == keys::kInstallRclone) {
        install(c, self, py::str("rclone"));
    } else if (key == keys::kInstallMediaInfo) {
        install(c, self, py::str("mediainfo"));
    } else if (key == keys::kInstallPackage) {
        install(c, self, py::str(py::shell_quote(self.attr("ipk").as_text())));
    } else if (key == keys::kCopy || key == keys::kMove || key == keys::kDelete) {
        transfer(c, self, key);
    } else {
        self.call("ZELdialogStop");
    }
    return py::None();
}

}  // namespace fm::operations
