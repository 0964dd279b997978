// Replacing a file's whole content through a temporary file renamed over it.
#include "hostkit.h"

#include <fcntl.h>

namespace hostkit {

namespace {

// Creates a new, empty temporary file beside the target and returns (fd, path). It is made
// with the mode 0666 so that the kernel applies the process's umask, as for any new file;
// changing the umask to learn it would affect every other thread of the host meanwhile.
std::pair<py::Ref, py::Ref> create_temp_beside(const py::Ref& os, const py::Ref& folder, const py::Ref& base) {
    const long flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    for (int attempt = 0;; ++attempt) {
        py::Ref name = py::str(".{}.{}.tmp").call("format", base, os.call("urandom", 6).call("hex"));
        py::Ref temp = os.attr("path").call("join", folder, name);
        try {
            return {os.call("open", temp, flags, 0666), temp};
        } catch (const py::Error& e) {
            if (!e.matches(PyExc_FileExistsError) || attempt >= 100) throw;
        }
    }
}

}  // namespace

void replace_file_content(const py::Ref& path, const py::Ref& data) {
    py::Ref os = py::import("os");
    py::Ref os_path = py::import("os.path");
    py::Ref target = os_path.call("realpath", path);
    auto [fd, temp] = create_temp_beside(os, os_path.call("dirname", target), os_path.call("basename", target));
    try {
        py::Ref f;
        try {
            f = os.call("fdopen", fd, "wb");
        } catch (...) {
            os.call("close", fd);
            throw;
        }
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
        }
        os.call("replace", temp, target);
    } catch (...) {
        // The error that stopped the write is the one the caller gets.
        ignore_errors([&] { os.call("unlink", temp); });
        throw;
    }
}

}  // namespace hostkit
