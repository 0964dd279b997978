// Helpers shared by the file operations of ZELmain: the write test and the remotes file.
#pragma once
#include "pyglue.h"
#include "file_manager.h"

#include <string>
#include <vector>

namespace fm {
namespace ops {

// The operating system's access test for write permission (os.access with W_OK). A folder that
// is none (a pane on the device list) is not writable.
bool writable(const py::Call& c, const py::Ref& path);

// Reads the remotes file into the shared reader config_INI (adding to what it holds). Returns
// false after showing an error box when the file exists but cannot be parsed; true otherwise.
bool read_remotes(const py::Call& c, const py::Ref& self);

// The third "/"-field of a row name of the device list (/media/Docs gives Docs).
py::Ref third_field(const py::Ref& name);

}  // namespace ops
}  // namespace fm
