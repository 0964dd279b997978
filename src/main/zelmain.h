// The file manager's screen ZELmain: one C++ function per method. Each takes the bound call
// (c[0] is the screen object, then the parameters in the order of the method's signature) and
// module-level names are read through c.global(...), when used.
#pragma once
#include "file_manager.h"
#include "hostkit.h"
#include "pyglue.h"

namespace fm {

// The 55 methods of ZELmain in the order the class defines them.
extern const hostkit::MethodRow kZELmainMethods[];
extern const size_t kZELmainMethodCount;

// Browser, construction, panes and keys
py::Ref ZELmain_init(py::Call&);
py::Ref layoutFinished(py::Call&);
py::Ref onClose(py::Call&);  // stored as the private __onClose
py::Ref keyRight(py::Call&);
py::Ref keyLeft(py::Call&);
py::Ref pageUp(py::Call&);
py::Ref pageDown(py::Call&);
py::Ref keyUp(py::Call&);
py::Ref keyDown(py::Call&);
// Overlay dialogs
py::Ref ZELdialogStart(py::Call&);
py::Ref ZELdialogStop(py::Call&);
py::Ref ZELdialogPopUpMenuStart(py::Call&);
py::Ref ZELdialogPopUpMenuStop(py::Call&);
py::Ref ZELdialogFileInfoStart(py::Call&);
py::Ref ZELdialogFileInfoStop(py::Call&);
py::Ref ZELdialogArchiverViewerStart(py::Call&);
py::Ref ZELdialogArchiverViewerStop(py::Call&);
// Marquee
py::Ref start_animate(py::Call&);
py::Ref sleep_animate(py::Call&);
py::Ref animate_text(py::Call&);
// Settings at start
py::Ref is_mounted_safe(py::Call&);
py::Ref dajConfig(py::Call&);
py::Ref config(py::Call&);
// Shell runner and size text
py::Ref execute(py::Call&);
py::Ref human_size(py::Call&);
// Refresh and folder size
py::Ref calculateSize(py::Call&);
py::Ref doRefresh(py::Call&);
py::Ref newRefresh(py::Call&);
// About, version, information key
py::Ref cancel(py::Call&);
py::Ref About(py::Call&);
py::Ref getPluginVersion(py::Call&);
py::Ref Info(py::Call&);
// Cloud-remotes file and fuse link
py::Ref writeNivrarCloud(py::Call&);
py::Ref ensure_rclone_fuse(py::Call&);  // stored as _ensure_rclone_fuse
// Restart and self-update
py::Ref restartMe(py::Call&);
py::Ref doCheckUpdate(py::Call&);
py::Ref askToUpdate(py::Call&);
py::Ref doUpdate(py::Call&);
// File operations
py::Ref ZELdialogResponse(py::Call&);
py::Ref ZELdialogPopUpMenuResponse(py::Call&);
py::Ref Menu(py::Call&);
py::Ref Extra(py::Call&);
py::Ref renameItem(py::Call&);
py::Ref renameReturn(py::Call&);
py::Ref mk_dir(py::Call&);
py::Ref makedirReturn(py::Call&);
py::Ref mk_file(py::Call&);
py::Ref makeFileReturn(py::Call&);
py::Ref extract(py::Call&);
py::Ref run_after(py::Call&);
// File opening
py::Ref ok(py::Call&);
py::Ref onFileAction(py::Call&);
py::Ref tryOpenMP(py::Call&);
py::Ref addFile(py::Call&);
py::Ref which_player(py::Call&);  // stored as _which_player

// The viewer classes created by the module set-up: each adds its methods to the class being
// built (the set-up has already put skinfile and skin on it).
void add_text_viewer_methods(py::ClassBuilder& cls);
void add_image_viewer_methods(py::ClassBuilder& cls);
void add_tube_player_methods(py::ClassBuilder& cls);
void add_media_info_methods(py::ClassBuilder& cls);

// The overlay dialogs of ZELmain: the screen attribute and the module-level name of the class
// (or of the sibling module holding it, with `member` naming the class), in the order they are
// made by the constructor and deleted by the close hook.
struct OverlayRow {
    const char* attribute;
    const char* global;
    const char* member;
};
extern const OverlayRow kOverlays[];
extern const size_t kOverlayCount;

// Module function truncatePath(path, label).
py::Ref truncatePath(py::Call&);

// Sets the path label of a side to its pane's folder: fitted to the label by truncatePath when
// the screen's _TRUNCATE_PATH says so, else as the pane gives it (none on the device list).
void show_pane_folder(const py::Call& c, const ScreenState& s, Side side);

// Stops the name marquee's step timer, when one has been made.
void stop_marquee_timer(const py::Ref& self);

}  // namespace fm
