// Helpers shared by the file operations of ZELmain: message boxes, the write test, pane paths,
// pop-up rows and the remotes file.
#pragma once
#include "pyglue.h"
#include "screen_helpers.h"

#include <string>
#include <vector>

namespace fm {
namespace ops {

// A message box through the screen's hand-over, shown until dismissed (duration -1, red false).
// `title` and `message` are shown as given: callers translate the fixed sentences.
void box(const py::Ref& self, const py::Ref& title, const py::Ref& message, const char* ikona, bool yes_no);

// The error box of every refusal: title "Error", icon "error", no Yes/No; the message is
// translated here.
void error_box(const py::Call& c, const py::Ref& self, const char* message);
// The same box with a message that is shown as it is (an error's own text).
void error_box_text(const py::Call& c, const py::Ref& self, const py::Ref& message);

// Joins texts with Python's str + str.
py::Ref join(std::initializer_list<py::Ref> parts);

// The operating system's access test for write permission (os.access with W_OK). A folder that
// is none (a pane on the device list) is not writable.
bool writable(const py::Call& c, const py::Ref& path);

// The selected item's path: the pane's folder followed by the row's name.
py::Ref entry_path(const py::Ref& pane);
// The selected item's path as the operations use it: a folder row's own path (the pane gives
// folders in full), else the pane's folder followed by the file's name.
py::Ref item_path(const py::Ref& self);

// One pop-up row: the translated label with an untranslated suffix, and the action key.
py::Ref row(const py::Call& c, const char* label, const char* key, const char* suffix = "");
// A separator row: two empty texts.
py::Ref separator();

// Shows the pop-up list centred, as the sub-menus of the operations do.
void centred_popup(const py::Ref& self, const std::vector<py::Ref>& rows, int width_offset);

// Reads the remotes file into the shared reader config_INI (adding to what it holds). Returns
// false after showing an error box when the file exists but cannot be parsed; true otherwise.
bool read_remotes(const py::Call& c, const py::Ref& self);

// The third "/"-field of a row name of the device list (/media/Docs gives Docs).
py::Ref third_field(const py::Ref& name);

// The text form of a caught error, str() of the Python exception, as an error box shows it.
py::Ref error_text(const py::Error& e);

// Runs f; a Python error raised inside it is dropped. Returns false when one was raised.
template <class F> bool quietly(F&& f) {
    try {
        f();
        return true;
    } catch (const py::Error&) {
        return false;
    }
}

}  // namespace ops
}  // namespace fm
