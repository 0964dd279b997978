// Replacing a file's whole content through a temporary file renamed over it.
#include "file_replace.h"

namespace fm {

void replace_file_content(const py::Ref& path, const py::Ref& data) {
    py::Ref os = py::import("os");
    py::Ref os_path = py::import("os.path");
    py::Ref target = os_path.call("realpath", path);
    py::Ref folder = os_path.call("dirname", target);
    py::Ref prefix = py::str("." + os_path.call("basename", target).str() + ".");
    py::Ref made = py::import("tempfile").call("mkstemp", py::kw("prefix", prefix), py::kw("suffix", ".tmp"),
                                               py::kw("dir", folder));
    py::Ref fd = made.item(Py_ssize_t(0));
    py::Ref temp = made.item(Py_ssize_t(1));
    try {
        py::Ref f = os.call("fdopen", fd, "wb");
        try {
            f.call("write", data);
            f.call("flush");
            os.call("fsync", f.call("fileno"));
        } catch (...) {
            f.call("close");
            throw;
        }
        f.call("close");
        if (os_path.call("exists", target).truthy()) {
            py::Ref st = os.call("stat", target);
            os.call("chmod", temp, py::import("stat").call("S_IMODE", st.attr("st_mode")));
            try {
                os.call("chown", temp, st.attr("st_uid"), st.attr("st_gid"));
            } catch (const py::Error& e) {
                if (!e.matches(PyExc_OSError)) throw;  // not allowed to keep the owner: keep going
            }
        } else {
            // A new file gets the permissions an ordinary creation would give it.
            long long mask = os.call("umask", 0).as_long();
            os.call("umask", mask);
            os.call("chmod", temp, 0666 & ~mask);
        }
        os.call("replace", temp, target);
    } catch (...) {
        try {
            os.call("unlink", temp);
        } catch (const py::Error&) {
        }
        throw;
    }
}

}  // namespace fm
