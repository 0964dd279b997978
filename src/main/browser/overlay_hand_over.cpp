// Hand-over of the remote-control keys between the browser and its overlay dialogs (pop-up
// list, file information, archive viewer; the message box's pair, which also keeps the screen's
// record of a Yes/No question, is hostkit's message_box_start and message_box_stop). On the way
// in the browser's keys go off before the dialog's come on and the dialog is shown last; on the
// way out the browser's keys come back first and the dialog is hidden last. Nothing is checked
// or caught.
#include "browser.h"

namespace fm::browser {
namespace {

py::Ref start(py::Call& c, const char* screen_map, const char* dialog_attr, size_t first, size_t count) {
    const py::Ref& self = c[0];
    py::Ref dialog = self.attr(dialog_attr);
    hostkit::hand_keys_to(self, screen_map, dialog);
    std::vector<py::Ref> args;
    for (size_t i = first; i < first + count; ++i) args.push_back(c[i]);
    dialog.attr("start").call_with(args, {});
    return py::None();
}

py::Ref stop(py::Call& c, const char* screen_map, const char* dialog_attr) {
    const py::Ref& self = c[0];
    py::Ref dialog = self.attr(dialog_attr);
    hostkit::take_keys_back(self, screen_map, dialog);
    dialog.call("stop");
    return py::None();
}

}  // namespace

// (rows, text_in_rows, height, width, pos_left, pos_top, width_offset)
py::Ref ZELdialogPopUpMenuStart(py::Call& c) { return start(c, "dialog_popup_menu", kPopupAttribute, 1, 7); }
py::Ref ZELdialogPopUpMenuStop(py::Call& c) { return stop(c, "dialog_popup_menu", kPopupAttribute); }

// (filename, useWebInfo, extension)
py::Ref ZELdialogFileInfoStart(py::Call& c) { return start(c, "dialog_file_info", "cacheDialogFileInfo", 1, 3); }
py::Ref ZELdialogFileInfoStop(py::Call& c) { return stop(c, "dialog_file_info", "cacheDialogFileInfo"); }

// (filename, mode)
py::Ref ZELdialogArchiverViewerStart(py::Call& c) {
    return start(c, "dialog_archive_viewer", "cacheDialogArchiverViewer", 1, 2);
}
py::Ref ZELdialogArchiverViewerStop(py::Call& c) {
    return stop(c, "dialog_archive_viewer", "cacheDialogArchiverViewer");
}

}  // namespace fm::browser
