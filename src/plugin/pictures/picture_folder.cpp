// The picture folder in /tmp; see pictures.h.
#include "pictures.h"

#include "hostkit.h"

#include <cerrno>

namespace imdb::pictures {
namespace {

constexpr long kMode = 0700;  // the pictures are the user's alone
// Rounds of removing what is at the name and making the folder, when another user keeps
// putting something back between the two.
constexpr int kAttempts = 5;

// True when the name holds a folder of our own; its permissions are then narrowed to the owner.
// The folder is opened without following a link at the name, so what is checked and changed is
// the folder itself.
bool keep_own_folder(const py::Ref& os) {
    py::Ref fd;
    try {
        fd = os.call("open", kFolder, os.attr("O_RDONLY").as_long() | os.attr("O_DIRECTORY").as_long() |
                                          os.attr("O_NOFOLLOW").as_long());
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::OSError)) throw;
        return false;  // missing, a link, or no folder
    }
    auto close_fd = py::on_scope_exit([&] { os.call("close", fd); });
    py::Ref st = os.call("fstat", fd);
    if (st.attr("st_uid").as_long() != os.call("geteuid").as_long()) return false;
    if ((st.attr("st_mode").as_long() & 0777) != kMode) os.call("fchmod", fd, kMode);
    return true;
}

// Removes whatever is at the name without following it: a folder with everything in it (links
// inside are removed, not followed), anything else by unlinking the name itself.
void remove_name(const py::Ref& os, const py::Ref& shutil) {
    py::Ref st;
    try {
        st = os.call("lstat", kFolder);
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::FileNotFoundError)) throw;
        return;
    }
    if (py::import("stat").call("S_ISDIR", st.attr("st_mode")).truthy())
        shutil.call("rmtree", kFolder);
    else
        os.call("unlink", kFolder);
}

}  // namespace

std::string make_own_folder(const py::Ref& os, const py::Ref& shutil) {
    std::string why = "another user keeps taking the name";
    for (int attempt = 0; attempt <= kAttempts; ++attempt) {
        try {
            if (keep_own_folder(os)) return "";
            // What stands there after the last round is what counts, never the last making.
            if (attempt == kAttempts) break;
            remove_name(os, shutil);
            os.call("mkdir", kFolder, kMode);
        } catch (const py::Error& e) {
            // The name taken again between the removal and the making (FileExistsError), or
            // what is there cannot be removed: the next round looks again.
            if (!e.matches(py::exc::OSError)) throw;
            why = hostkit::error_text(e).as_text();
        }
    }
    return why;
}

void require_own_folder(const py::Ref& file) {
    py::Ref os = py::import("os");
    py::Ref folder = os.attr("path").call("dirname", os.attr("path").call("abspath", file));
    if (folder != kFolder || keep_own_folder(os)) return;
    py::raise(py::exc::OSError(py::integer(EACCES), py::str("the picture folder is not a folder of our own"), folder));
}

}  // namespace imdb::pictures
