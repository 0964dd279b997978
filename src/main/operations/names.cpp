// Rename, new folder and new file: each opens the host's keyboard and acts on the entered name in
// the active pane's folder when it returns. None of them replaces or empties an existing entry:
// the rename refuses to replace, and the folder and file are created exclusively.
#include "operations.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace fm::operations {
namespace {

void open_keyboard(const py::Call& c, const py::Ref& self, const char* callback, const py::Ref& text) {
    hostkit::open_keyboard(c, self, callback, tr(c, "Name"), text);
}

// The entered name is none or empty: the callback does nothing at all.
bool nothing_entered(const py::Ref& vrati) { return !vrati || vrati.is_none() || !vrati.truthy(); }

py::Ref new_path(const py::Ref& self, const py::Ref& vrati) {
    return ScreenState(self).active().call("getCurrentDirectory") + vrati;
}

// Raises the OSError that os.rename would raise for this failure (same type and text).
[[noreturn]] void raise_rename_error(const py::Call& c, int err, const py::Ref& from, const py::Ref& to) {
    py::raise(py::exc::OSError(err, c.global("os").call("strerror", err), from, py::None(), to));
}

// One rename call of the operating system that never replaces another entry. Renaming an entry
// onto itself (the same name, or another name of the same entry such as a change of letter
// case on a file system that ignores case) is a plain rename.
void rename_no_replace(const py::Call& c, const py::Ref& from, const py::Ref& to) {
    const std::string a = from.as_system_text();
    const std::string b = to.as_system_text();
    struct stat sa {}, sb {};
    bool same = lstat(a.c_str(), &sa) == 0 && lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
                sa.st_ino == sb.st_ino;
    int rc;
    int err = 0;
    {
        py::ReleaseGil nogil;
        if (same) {
            rc = ::rename(a.c_str(), b.c_str());
        } else {
            rc = ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE);
            if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
                // A file system without the no-replace rename: test first, then rename. Only
                // "no such entry" lets the rename go on: any other failure of lstat (EOVERFLOW
                // for a date past 2038 where time_t is 32 bits, say) counts as an existing target.
                struct stat st {};
                if (lstat(b.c_str(), &st) == 0 || errno != ENOENT) {
                    errno = EEXIST;
                } else {
                    rc = ::rename(a.c_str(), b.c_str());
                }
            }
        }
        err = errno;
    }
    if (rc != 0) raise_rename_error(c, err, from, to);
}

// The error box of a failed step, with the message picked from the error's text.
void show_failure(const py::Call& c, const py::Ref& self, const py::Error& e,
                  std::initializer_list<std::pair<const char*, const char*>> known) {
    py::Ref text = hostkit::error_text(e);
    const std::string s = text.str();
    for (const auto& k : known) {
        if (s.find(k.first) != std::string::npos) {
            hostkit::error_box(c, self, k.second);
            return;
        }
    }
    hostkit::error_box_text(c, self, text);
}

using KnownFailures = std::initializer_list<std::pair<const char*, const char*>>;

// What the keyboard callbacks share: an entry that is none or empty does nothing at all;
// otherwise `step` runs on the entered name in the active pane's folder, a failure shows its
// error box (the message picked from the error's text), and both panes are read again.
// False when nothing was entered.
template <class Step> bool act_on_entered_name(const py::Call& c, Step step, KnownFailures known) {
    const py::Ref& self = c[0];
    const py::Ref& vrati = c[1];
    if (nothing_entered(vrati)) return false;
    hostkit::handle_errors([&] { step(new_path(self, vrati)); },
                           [&](const py::Error& e) { show_failure(c, self, e, known); });
    self.call("doRefresh");
    return true;
}

}  // namespace

// Bound to no key and called by no operation.
py::Ref Extra(py::Call&) { return py::None(); }

py::Ref renameItem(py::Call& c) {
    const py::Ref& self = c[0];
    self.set_attr("old_index", ScreenState(self).active().call("getSelectionIndex"));
    open_keyboard(c, self, "renameReturn", self.attr("temp_name"));
    return py::None();
}

py::Ref mk_dir(py::Call& c) {
    open_keyboard(c, c[0], "makedirReturn", py::str(""));
    return py::None();
}

py::Ref mk_file(py::Call& c) {
    open_keyboard(c, c[0], "makeFileReturn", py::str(""));
    return py::None();
}

py::Ref renameReturn(py::Call& c) {
    const py::Ref& self = c[0];
    const bool entered = act_on_entered_name(
        c, [&](const py::Ref& to) { rename_no_replace(c, self.attr("fajl_ili_folder"), to); },
        {{"Errno 16", "Not allowed on mounted folder/drive."},
         {"Errno 5", "You don't have permission to rename on this location."}});
    if (!entered) return py::None();
    py::Ref active = ScreenState(self).active();
    active.call("moveToIndex", self.attr("old_index"));
    self.call("start_animate", active.call("getFilename"));
    return py::None();
}

py::Ref makedirReturn(py::Call& c) {
    act_on_entered_name(
        c, [&](const py::Ref& path) { c.global("os").call("mkdir", path, 493); },  // 0755, less the creation mask
        {{"Errno 5", "You don't have permission to make folder on this location."}});
    return py::None();
}

py::Ref makeFileReturn(py::Call& c) {
    act_on_entered_name(
        c,
        [](const py::Ref& path) {
            // "x": created only when nothing of that name exists yet.
            py::closing(py::builtin("open")(path, "x"), [](const py::Ref& f) {
                f.call("write", "\n");
                f.call("write", "\n");
            });
        },
        {});
    return py::None();
}

}  // namespace fm::operations
