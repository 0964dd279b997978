// Helpers shared by the file operations of ZELmain: the write test, pane paths and the remotes
// file.
#pragma once
#include "pyglue.h"
#include "screen_helpers.h"

#include <string>
#include <vector>

namespace fm {
namespace ops {

// The operating system's access test for write permission (os.access with W_OK). A folder that
// is none (a pane on the device list) is not writable.
bool writable(const py::Call& c, const py::Ref& path);

// The selected item's path: the pane's folder followed by the row's name.
py::Ref entry_path(const py::Ref& pane);
// The selected item's path as the operations use it: a folder row's own path (the pane gives
// folders in full), else the pane's folder followed by the file's name.
py::Ref item_path(const py::Ref& self);

// Reads the remotes file into the shared reader config_INI (adding to what it holds). Returns
// false after showing an error box when the file exists but cannot be parsed; true otherwise.
bool read_remotes(const py::Call& c, const py::Ref& self);

// The third "/"-field of a row name of the device list (/media/Docs gives Docs).
py::Ref third_field(const py::Ref& name);

}  // namespace ops
}  // namespace fm
