// Writing a file through a private temporary file in the same folder, renamed over its name.
#include "hostkit.h"

#include <fcntl.h>

#include <cstdlib>

namespace hostkit {

namespace {

// Creates a new, empty file with a short random name in `folder` (short, so a target whose own
// name is as long as a name may be still gets one) that nobody else can have opened or linked
// (O_EXCL also refuses a link at the name), with the mode `mode`. Returns (fd, path). An
// error of the folder (missing, not writable, read-only) is raised for `reported` (the file the
// user knows), not for our temporary name.
std::pair<py::Ref, py::Ref> create_exclusive(const py::Ref& os, const py::Ref& folder, long mode,
                                             const py::Ref& reported) {
    const long flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    for (int attempt = 0;; ++attempt) {
        py::Ref name = py::str(".") + os.call("urandom", 6).call("hex") + ".tmp";
        py::Ref temp = os.attr("path").call("join", folder, name);
        try {
            return {os.call("open", temp, flags, mode), temp};
        } catch (const py::Error& e) {
            if (e.matches(py::exc::FileExistsError)) {
                if (attempt < 100) continue;
                throw;
            }
            if (!e.matches(py::exc::OSError)) throw;
            py::raise(e.type()(e.value().attr("errno"), e.value().attr("strerror"), reported));
        }
    }
}

// The permission bits of a new file in `folder` under the process's umask. The umask is read,
// never set (setting it to learn it would affect every other thread of the host meanwhile):
// from /proc/self/status, or, on kernels that do not show it there, from a probe file.
long new_file_mode(const py::Ref& os, const py::Ref& folder, const py::Ref& reported) {
    // Read with plain system calls: the C++ streams would bring their whole locale machinery
    // into every module, set up and bound at each load. Unreadable: the probe below.
    std::string status;
    read_whole_file("/proc/self/status", status);
    for (size_t at = 0; at < status.size();) {
        size_t eol = status.find('\n', at);
        if (eol == std::string::npos) eol = status.size();
        if (status.compare(at, 6, "Umask:") == 0) {
            const std::string line = status.substr(at, eol - at);
            char* end = nullptr;
            const long umask = std::strtol(line.c_str() + 6, &end, 8);
            if (end != line.c_str() + 6) return 0666 & ~umask;
        }
        at = eol + 1;
    }
    auto [fd, probe] = create_exclusive(os, folder, 0666, reported);
    auto remove = py::on_scope_exit([&, fd = fd, probe = probe] {
        os.call("close", fd);
        os.call("unlink", probe);
    });
    return py::import("stat").call("S_IMODE", os.call("fstat", fd).attr("st_mode")).as_long();
}

// os.stat(path), or a null reference when nothing is there.
py::Ref stat_or_null(const py::Ref& os, const py::Ref& path) {
    try {
        return os.call("stat", path);
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::FileNotFoundError)) throw;
        return py::Ref();
    }
}

// Gives the open temporary file its final permissions, and the owner that goes with them.
void give_final_permissions(const py::Ref& os, const py::Ref& fileno, const py::Ref& target, const py::Ref& folder,
                            const py::Ref& reported, const FileWrite& how) {
    py::Ref like;
    long mask = 07777;
    if (how.permissions_of) {
        like = os.call("stat", how.permissions_of);
        mask = 0777;
    } else if (how.at_link == AtLink::follow) {
        like = stat_or_null(os, target);
    }
    if (!like) {
        os.call("fchmod", fileno, new_file_mode(os, folder, reported));
        return;
    }
    // The owner first: a change of owner may clear set-id bits that the mode then gives back.
    try {
        os.call("fchown", fileno, like.attr("st_uid"), like.attr("st_gid"));
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::OSError)) throw;  // not allowed to keep the owner: the file stays ours
    }
    os.call("fchmod", fileno, py::import("stat").call("S_IMODE", like.attr("st_mode")).as_long() & mask);
}

}  // namespace

bool write_through_temp(const py::Ref& path, const FileWrite& how, const FileFill& fill) {
    py::Ref os = py::import("os");
    py::Ref os_path = os.attr("path");
    py::Ref target = how.at_link == AtLink::follow ? os_path.call("realpath", path) : path;
    py::Ref folder = os_path.call("dirname", target);
    auto [fd, temp] = create_exclusive(os, folder, 0600, path);
    bool renamed = false;
    auto remove_temp = py::on_scope_exit([&, temp = temp] {
        if (!renamed) ignore_errors([&] { os.call("unlink", temp); });
    });
    py::Ref file;
    {
        auto close_fd = py::on_scope_exit([&, fd = fd] { os.call("close", fd); });
        file = os.call("fdopen", fd, "wb");
        close_fd.dismiss();  // the file object owns the descriptor now
    }
    const bool keep = py::closing(file, [&, temp = temp](const py::Ref& f) {
        if (!fill(temp, f)) return false;
        f.call("flush");
        py::Ref fileno = f.call("fileno");
        if (how.sync) os.call("fsync", fileno);
        give_final_permissions(os, fileno, target, folder, path, how);
        return true;
    });
    if (!keep) return false;
    os.call("replace", temp, target);
    renamed = true;
    return true;
}

void replace_file_content(const py::Ref& path, const py::Ref& data, const FileWrite& how) {
    write_through_temp(path, how, [&](const py::Ref&, const py::Ref& file) {
        file.call("write", data);
        return true;
    });
}

}  // namespace hostkit
