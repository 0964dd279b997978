// The two panes of ZELmain: their roles (active/source and target), the cursor bar, the path
// labels, the layout and close hooks, and the cursor and pane-switch keys.
#include "screen_helpers.h"
#include "zelmain.h"

namespace fm {
namespace {

// Makes one pane active: cursor bar, roles, marquee and both path labels.
void activate(const py::Call& c, bool left) {
    const py::Ref& self = c[0];
    py::Ref list_left = pane(self, "list_left");
    py::Ref list_right = pane(self, "list_right");
    list_left.call("selectionEnabled", left ? 1 : 0);
    list_right.call("selectionEnabled", left ? 0 : 1);
    const py::Ref& active = left ? list_left : list_right;
    const py::Ref& other = left ? list_right : list_left;
    self.set_attr("SOURCELIST", active);
    self.set_attr("TARGETLIST", other);
    self.set_attr("ACTIVE_LIST", active);
    self.set_attr("AKTIVNALISTA", py::str(left ? "left" : "right"));
    self.call("start_animate", self.attr("ACTIVE_LIST").call("getFilename"));
    if (left) {
        show_pane_folder(c, self, "list_left", "leftPath");
        show_pane_folder(c, self, "list_right", "rightPath");
    } else {
        show_pane_folder(c, self, "list_right", "rightPath");
        show_pane_folder(c, self, "list_left", "leftPath");
    }
}

// Moves the cursor of the active pane, then restarts the marquee for the new row.
py::Ref move_cursor(py::Call& c, const char* how) {
    const py::Ref& self = c[0];
    self.attr("ACTIVE_LIST").call(how);
    self.call("start_animate", self.attr("ACTIVE_LIST").call("getFilename"));
    return py::None();
}

// Deletes the overlay dialogs through the session, so that each opening of the file manager
// does not leave its five dialogs behind. A failing deletion is printed; the others still go.
void delete_overlays(const py::Ref& self) {
    py::Ref session = self.attr("session");
    for (size_t i = 0; i < kOverlayCount; ++i) {
        const char* name = kOverlays[i].attribute;
        try {
            py::Ref dialog = self.attr_or(name, py::None());
            if (dialog.is_none()) continue;
            self.set_attr(name, py::None());
            session.call("deleteDialog", dialog);
        } catch (const py::Error& e) {
            py::print_error(e);
        }
    }
}

void save_pane_folders(const py::Call& c, const py::Ref& self) {
    py::Ref save = setting_or(c, "savePositonOnList", py::True());
    self.set_attr("_SAVE_LIST_PATH_ONEXIT", save);
    if (!save.truthy()) return;
    py::Ref left = hostkit::setting(c, kSettingsSection, "LeftPath");
    py::Ref right = hostkit::setting(c, kSettingsSection, "RightPath");
    right.call("setValue", pane(self, "list_right").call("getCurrentDirectory"));
    left.call("setValue", pane(self, "list_left").call("getCurrentDirectory"));
    left.call("save");
    right.call("save");
}

// What a closed screen must not leave running: the overlay dialogs, and the marquee's timer
// (keyLeft has just restarted it), whose next step would find the screen emptied.
void release_at_close(const py::Ref& self) {
    try {
        stop_marquee_timer(self);
    } catch (const py::Error& e) {
        py::print_error(e);
    }
    delete_overlays(self);
}

}  // namespace

void show_pane_folder(const py::Call& c, const py::Ref& self, const char* pane_key, const char* label_key) {
    py::Ref folder = pane(self, pane_key).call("getCurrentDirectory");
    py::Ref label = self.item(label_key);
    if (self.attr("_TRUNCATE_PATH").truthy()) folder = c.global("truncatePath")(folder, label);
    label.call("setText", folder);
}

py::Ref layoutFinished(py::Call& c) {
    const py::Ref& self = c[0];
    self.set_attr("SOURCELIST", pane(self, "list_left"));
    self.set_attr("TARGETLIST", pane(self, "list_right"));
    self.set_attr("ACTIVE_LIST", pane(self, "list_left"));
    self.set_attr("png1", py::str("copy.png"));
    self.call("keyRight");
    self.call("keyLeft");

    py::Ref picture = c.global("LoadPixmap")(
        py::kw("cached", true),
        py::kw("path", py::add(c.global("_PLUGIN_PATH"), py::str("/skin/images/left-right.png"))));
    self.item("arrow").attr("instance").call("setPixmap", picture);
    self.call("setTitle", c.global("_PLUGIN_NAME"));

    if (c.global("size_width").as_long() < 1920) {
        py::Ref message = join({tr(c, "For the best view of"), py::str(" "), c.global("_PLUGIN_NAME"), py::str(" "),
                                tr(c, "please install some of FullHD skins")});
        // Shown over the browser without taking its keys; it hides itself after 7 seconds.
        self.attr("cacheDialog").call("start", 7000, tr(c, "Skin Info"), message, "information", false);
    }
    self.item("anim").attr("instance").call("hide");
    return py::None();
}

py::Ref onClose(py::Call& c) {
    const py::Ref& self = c[0];
    try {
        self.call("keyLeft");
        save_pane_folders(c, self);
    } catch (...) {
        release_at_close(self);
        throw;
    }
    release_at_close(self);
    return py::None();
}

py::Ref keyLeft(py::Call& c) {
    activate(c, true);
    return py::None();
}

py::Ref keyRight(py::Call& c) {
    activate(c, false);
    return py::None();
}

py::Ref keyUp(py::Call& c) { return move_cursor(c, "up"); }
py::Ref keyDown(py::Call& c) { return move_cursor(c, "down"); }
py::Ref pageUp(py::Call& c) { return move_cursor(c, "pageUp"); }
py::Ref pageDown(py::Call& c) { return move_cursor(c, "pageDown"); }

}  // namespace fm
