// Storing a downloaded subtitle: through a new temporary file in the target's folder, renamed
// over the target. The folder is usually a shared temporary one: a link planted at the target's
// name is replaced, never followed, and a failed write (a full disk) leaves the earlier file.
#include <fcntl.h>

#include "seeker.h"

namespace seeker {

namespace {

// Creates a new, empty file beside `path` that nobody else can have opened or linked; it is
// made with the mode 0666, so the process's umask applies as for any new file. Returns (fd, name).
std::pair<py::Ref, py::Ref> create_temp_beside(const py::Ref& os, const py::Ref& path) {
    const long flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    py::Ref folder = os.attr("path").call("dirname", path);
    for (int attempt = 0;; ++attempt) {
        py::Ref temp = os.attr("path").call("join", folder, py::str("." + os.call("urandom", 6).call("hex").as_text() + ".part"));
        try {
            return {os.call("open", temp, flags, 0666), temp};
        } catch (const py::Error& e) {
            if (e.matches(PyExc_FileExistsError) && attempt < 100) continue;
            // The user knows the subtitle's name, not ours: a folder that is missing or not
            // writable is reported for the subtitle's path.
            if (e.matches(PyExc_OSError) && !e.matches(PyExc_FileExistsError))
                throw py::Error(e.type(), e.type()(e.value().attr("errno"), e.value().attr("strerror"), path), py::Ref());
            throw;
        }
    }
}

}  // namespace

void write_subtitle(const py::Ref& path, const py::Ref& data) {
    py::Ref os = py::import("os");
    auto [fd, temp] = create_temp_beside(os, path);
    try {
        py::Ref file;
        try {
            file = os.call("fdopen", fd, "wb");
        } catch (...) {
            os.call("close", fd);
            throw;
        }
        try {
            file.call("write", data);
        } catch (...) {
            file.call("close");
            throw;
        }
        file.call("close");
        os.call("replace", temp, path);
    } catch (...) {
        try {
            os.call("unlink", temp);
        } catch (const py::Error&) {
        }
        throw;
    }
}

}  // namespace seeker
