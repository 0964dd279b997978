// The transfer group of the pop-up dispatcher: refused while the transfer worker is busy; copy,
// move and delete are asked first (ZELdialogResponse hands them to the worker after "yes"), the
// folder size is measured in a worker thread, and a rename opens the keyboard.
#include "operations.h"

namespace fm::operations {
namespace {

void ask_transfer(const py::Call& c, const py::Ref& self, const std::string& key) {
    py::Ref verb = tr(c, key.c_str());
    py::Ref warning = py::str("");
    if (key == keys::kMove || key == keys::kDelete) {
        // The root of a mounted service is removed from the device list, not deleted or moved.
        // A file row gives its bare name, so the test looks at its full path.
        py::Ref path = ScreenState(self).item_path();
        if (c.global("os").attr("path").call("ismount", path).truthy()) {
            hostkit::message_box(
                self, tr(c, "Information"),
                join({tr(c, "It's a root folder of mounted service. You can't delete or move!"), py::str("\n"),
                      tr(c, "If you still want to remove go to 'List of storage devices' and choose 'Remove Source'.")}),
                "information");
            return;
        }
        warning = tr(c, "Warning - this action can't be undone!");
    }
    hostkit::message_box(self, join({tr(c, "Confirm"), py::str(" "), verb}),
                         join({tr(c, "Would you like to"), py::str(" "), verb, py::str(" "),
                               tr(c, "the selected file(s)?"), py::str("\n"), warning}),
                         "question", true);
}

void folder_size(const py::Call& c, const py::Ref& self) {
    self.set_attr("fajl_ili_folder", ScreenState(self).item_path());
    hostkit::message_box(self, tr(c, "Calculating"),
                         join({tr(c, "Please wait"), py::str("...\n"),
                               tr(c, "This may take some time if you running from the root folder or if it has a lot "
                                     "of smaller files.")}),
                         "animation");
    py::start_worker(c.globals(), "", [self](py::Call&) -> py::Ref { return self.call("calculateSize"); });
}

void rename_start(const py::Call& c, const py::Ref& self) {
    const ScreenState s(self);
    py::Ref source = s.source();
    if (!writable(c, source.call("getCurrentDirectory"))) {
        hostkit::error_box(c, self, "Source folder is read-only.");
        return;
    }
    py::Ref path;
    if (source.call("canDescent").truthy())
        path = s.selected_name().call("rstrip", "/");
    else
        path = s.entry_path();
    self.set_attr("fajl_ili_folder", path);
    self.set_attr("temp_name", path.call("rpartition", "/").item(2));
    self.call("renameItem");
}

}  // namespace

void transfer_group(const py::Call& c, const py::Ref& self, const std::string& key) {
    if (c.global("ticker").attr("isWorking").truthy()) {
        hostkit::message_box(self, tr(c, "Notification"),
                             tr(c, "There is already one active instance. Please wait to finish first."),
                             "information");
        return;
    }
    if (key == keys::kCopy || key == keys::kMove || key == keys::kDelete)
        ask_transfer(c, self, key);
    else if (key == keys::kFolderSize)
        folder_size(c, self);
    else if (key == keys::kRename)
        rename_start(c, self);
}

}  // namespace fm::operations
