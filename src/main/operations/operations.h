// The file operations of ZELmain: the pop-up dispatcher and the operations menu, the answers of
// its Yes/No boxes, transfers, permissions, names, archives, the remotes file, restart and
// update, the about and information keys, the refresh and the folder size, and the shell runner.
//
// Every method body takes the bound call (c[0] is the screen, then the parameters in the order
// of the method's signature); module-level names are read through c.global(...) when used.
#pragma once
#include "file_manager.h"
#include "pyglue.h"

#include <string>

namespace fm::operations {

// ---- methods of ZELmain ---------------------------------------------------------------------
// The pop-up dispatcher (popup_dispatcher.cpp) and the operations menu (menu.cpp)
py::Ref ZELdialogPopUpMenuResponse(py::Call&);
py::Ref Menu(py::Call&);
// The answers of the message box (box_answers.cpp)
py::Ref ZELdialogResponse(py::Call&);
// Rename, new folder, new file (names.cpp)
py::Ref Extra(py::Call&);
py::Ref renameItem(py::Call&);
py::Ref renameReturn(py::Call&);
py::Ref mk_dir(py::Call&);
py::Ref makedirReturn(py::Call&);
py::Ref mk_file(py::Call&);
py::Ref makeFileReturn(py::Call&);
// Archives (archives.cpp)
py::Ref extract(py::Call&);
py::Ref run_after(py::Call&);
// Refresh, folder size and size text (refresh_and_size.cpp)
py::Ref calculateSize(py::Call&);
py::Ref doRefresh(py::Call&);
py::Ref newRefresh(py::Call&);
py::Ref human_size(py::Call&);
// The EXIT, blue and info keys (about_and_info.cpp)
py::Ref cancel(py::Call&);
py::Ref About(py::Call&);
py::Ref getPluginVersion(py::Call&);
py::Ref Info(py::Call&);
// The remotes file and the fuse link (remotes_file.cpp)
py::Ref writeNivrarCloud(py::Call&);
py::Ref ensure_rclone_fuse(py::Call&);  // stored as _ensure_rclone_fuse
// Restart and self-update (restart_update.cpp)
py::Ref restartMe(py::Call&);
py::Ref doCheckUpdate(py::Call&);
py::Ref askToUpdate(py::Call&);
py::Ref doUpdate(py::Call&);
// The shell runner (shell_command.cpp)
py::Ref execute(py::Call&);

// ---- shared within the operations -------------------------------------------------------------
// The operating system's access test for write permission (os.access with W_OK). A folder that
// is none (a pane on the device list) is not writable.
inline bool writable(const py::Call& c, const py::Ref& path) {
    if (!path || path.is_none()) return false;
    py::Ref os = c.global("os");
    return os.call("access", path, os.attr("W_OK")).truthy();
}

// Reads the remotes file into the shared reader config_INI (adding to what it holds). Returns
// false after showing an error box when the file exists but cannot be parsed; true otherwise
// (remotes_file.cpp).
bool read_remotes(const py::Call& c, const py::Ref& self);

// The third "/"-field of a row name of the device list (/media/Docs gives Docs): the name of
// the remote mounted there (remotes_file.cpp).
py::Ref third_field(const py::Ref& name);

// The keys that the pop-up dispatcher's own table does not name go to the operations that keep
// their keys beside them:
// the permission and ownership keys ("set_permission" and the mode and ownership changes of
// its menu); false when `key` is none of them (permissions.cpp);
bool permission_key(const py::Call& c, const py::Ref& self, const std::string& key);
// the keys of the transfer group: the busy test first, then copy, move and delete (asked),
// the folder size and the rename start; any other key does nothing (transfers.cpp).
void transfer_group(const py::Call& c, const py::Ref& self, const std::string& key);

}  // namespace fm::operations
