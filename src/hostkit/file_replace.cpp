// Replacing a file's whole content through a temporary file renamed over it.
#include "hostkit.h"

#include <fcntl.h>

#include <tuple>

namespace hostkit {

namespace {

// Creates a new, empty temporary file in `folder` that nobody else can have opened or linked,
// and returns (fd, path). It is made with the mode 0666 so that the kernel applies the
// process's umask, as for any new file; changing the umask to learn it would affect every
// other thread of the host meanwhile. The name is short, so a target whose own name is as long
// as a name may be still gets one. An operating-system failure other than a name taken is
// reported for `reported_path` when one is given (the caller's path, not ours).
std::pair<py::Ref, py::Ref> create_temp_in(const py::Ref& os, const py::Ref& folder, const py::Ref& reported_path) {
    const long flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    for (int attempt = 0;; ++attempt) {
        py::Ref name = py::str(".") + os.call("urandom", 6).call("hex") + ".tmp";
        py::Ref temp = os.attr("path").call("join", folder, name);
        try {
            return {os.call("open", temp, flags, 0666), temp};
        } catch (const py::Error& e) {
            if (e.matches(py::exc::FileExistsError)) {
                if (attempt < 100) continue;
            } else if (reported_path && e.matches(py::exc::OSError)) {
                py::raise(e.type()(e.value().attr("errno"), e.value().attr("strerror"), reported_path));
            }
            throw;
        }
    }
}

// The old file's permission bits, and its owner where the process may set it, onto `temp`.
void copy_permissions(const py::Ref& os, const py::Ref& old_file, const py::Ref& temp) {
    py::Ref st = os.call("stat", old_file);
    os.call("chmod", temp, py::import("stat").call("S_IMODE", st.attr("st_mode")));
    try {
        os.call("chown", temp, st.attr("st_uid"), st.attr("st_gid"));
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::OSError)) throw;  // not allowed to keep the owner: keep going
    }
}

}  // namespace

void replace_file_content(const py::Ref& path, const py::Ref& data, const FileReplacement& how) {
    py::Ref os = py::import("os");
    py::Ref os_path = os.attr("path");
    py::Ref target = how.follow_link ? os_path.call("realpath", path) : path;
    py::Ref fd, temp;
    std::tie(fd, temp) = create_temp_in(os, os_path.call("dirname", target), how.report_for_path ? path : py::Ref());
    // On any failure the temporary file goes again; the error that stopped the write is the
    // one the caller gets.
    auto remove_temp = py::on_scope_exit([&] { os.call("unlink", temp); });
    auto close_fd = py::on_scope_exit([&] { os.call("close", fd); });
    py::Ref file = os.call("fdopen", fd, "wb");
    close_fd.dismiss();  // the file object owns the descriptor now
    py::closing(file, [&](const py::Ref& f) {
        f.call("write", data);
        if (how.sync) {
            f.call("flush");
            os.call("fsync", f.call("fileno"));
        }
    });
    if (how.keep_permissions && os_path.call("exists", target).truthy()) copy_permissions(os, target, temp);
    os.call("replace", temp, target);
    remove_temp.dismiss();
}

}  // namespace hostkit
