// The browser: how ZELmain is built, its two panes and their keys, the OK key, the name marquee,
// the fitting of folder paths into their labels, the key hand-over to its overlay dialogs and the
// settings read at its start.
//
// Every method body takes the bound call (c[0] is the screen, then the parameters in the order
// of the method's signature); module-level names are read through c.global(...) when used.
#pragma once
#include "file_manager.h"
#include "pyglue.h"

#include <cstddef>

namespace fm::browser {

// ---- methods of ZELmain ---------------------------------------------------------------------
// Construction (construction.cpp)
py::Ref ZELmain_init(py::Call&);
// Panes, hooks and keys (panes_and_keys.cpp)
py::Ref layoutFinished(py::Call&);
py::Ref onClose(py::Call&);  // stored as the private __onClose
py::Ref keyRight(py::Call&);
py::Ref keyLeft(py::Call&);
py::Ref pageUp(py::Call&);
py::Ref pageDown(py::Call&);
py::Ref keyUp(py::Call&);
py::Ref keyDown(py::Call&);
// The OK key (ok_key.cpp)
py::Ref ok(py::Call&);
// Overlay dialogs (overlay_hand_over.cpp)
py::Ref ZELdialogPopUpMenuStart(py::Call&);
py::Ref ZELdialogPopUpMenuStop(py::Call&);
py::Ref ZELdialogFileInfoStart(py::Call&);
py::Ref ZELdialogFileInfoStop(py::Call&);
py::Ref ZELdialogArchiverViewerStart(py::Call&);
py::Ref ZELdialogArchiverViewerStop(py::Call&);
// Name marquee (name_marquee.cpp)
py::Ref start_animate(py::Call&);
py::Ref sleep_animate(py::Call&);
py::Ref animate_text(py::Call&);
// Settings at start (start_settings.cpp)
py::Ref is_mounted_safe(py::Call&);
py::Ref dajConfig(py::Call&);
py::Ref config(py::Call&);

// ---- module function --------------------------------------------------------------------------
// truncatePath(path, label) (path_fitting.cpp)
py::Ref truncatePath(py::Call&);

// ---- shared within the browser ----------------------------------------------------------------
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

// Sets the path label of a side to its pane's folder: fitted to the label by truncatePath when
// the screen's _TRUNCATE_PATH says so, else as the pane gives it (none on the device list).
void show_pane_folder(const py::Call& c, const ScreenState& s, Side side);

// Stops the name marquee's step timer, when one has been made.
void stop_marquee_timer(const py::Ref& self);

}  // namespace fm::browser
