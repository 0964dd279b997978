// Helpers shared by the file operations of ZELmain.
#include "operations.h"

namespace fm {
namespace ops {

bool writable(const py::Call& c, const py::Ref& path) {
    if (!path || path.is_none()) return false;
    py::Ref os = c.global("os");
    return os.call("access", path, os.attr("W_OK")).truthy();
}

bool read_remotes(const py::Call& c, const py::Ref& self) {
    py::Ref path = c.global("_RCLONE_CONFIG");
    try {
        c.global("config_INI").call("read", path);
        return true;
    } catch (const py::Error& e) {
        // A file that the INI reader cannot parse (no section header, a broken line, a
        // repeated section, bytes that are not text): the user is told instead of the key
        // doing nothing. The sections read before stay in the reader.
        hostkit::error_box_text(
            c, self, join({tr(c, "The remotes file can't be read."), py::str("\n"), hostkit::error_text(e)}));
        return false;
    }
}

py::Ref third_field(const py::Ref& name) { return name.call("split", "/").item(static_cast<Py_ssize_t>(2)); }

}  // namespace ops
}  // namespace fm
