// The two panes of ZELmain: their roles (active/source and target), the cursor bar, the path
// labels, the layout and close hooks, and the cursor and pane-switch keys.
#include "browser.h"

namespace fm::browser {
namespace {

Side other_side(Side side) { return side == Side::left ? Side::right : Side::left; }

// Makes one pane active: cursor bar, roles, marquee and both path labels (the active one first).
void activate(const py::Call& c, Side side) {
    const ScreenState s(c[0]);
    py::Ref list_left = s.pane(Side::left);
    py::Ref list_right = s.pane(Side::right);
    const bool left = side == Side::left;
    list_left.call("selectionEnabled", left ? 1 : 0);
    list_right.call("selectionEnabled", left ? 0 : 1);
    const py::Ref& active = left ? list_left : list_right;
    const py::Ref& other = left ? list_right : list_left;
    s.set_roles(active, other, active);
    s.set_active_side(side);
    s.screen().call("start_animate", s.selected_name());
    show_pane_folder(c, s, side);
    show_pane_folder(c, s, other_side(side));
}

// Moves the cursor of the active pane, then restarts the marquee for the new row.
py::Ref move_cursor(py::Call& c, const char* how) {
    const ScreenState s(c[0]);
    s.active().call(how);
    s.screen().call("start_animate", s.selected_name());
    return py::None();
}

// Deletes the overlay dialogs through the session, so that each opening of the file manager
// does not leave its five dialogs behind. A failing deletion is printed; the others still go.
void delete_overlays(const py::Ref& self) {
    py::Ref session = self.attr("session");
    for (size_t i = 0; i < kOverlayCount; ++i) {
        const char* name = kOverlays[i].attribute;
        hostkit::handle_errors(
            [&] {
                py::Ref dialog = self.attr_or(name, py::None());
                if (dialog.is_none()) return;
                self.set_attr(name, py::None());
                session.call("deleteDialog", dialog);
            },
            [](const py::Error& e) { py::print_error(e); });
    }
}

void save_pane_folders(const py::Call& c, const py::Ref& self) {
    py::Ref save = setting_or(c, "savePositonOnList", py::True());
    self.set_attr("_SAVE_LIST_PATH_ONEXIT", save);
    if (!save.truthy()) return;
    py::Ref left = hostkit::setting(c, kSettingsSection, "LeftPath");
    py::Ref right = hostkit::setting(c, kSettingsSection, "RightPath");
    const ScreenState s(self);
    right.call("setValue", s.pane(Side::right).call("getCurrentDirectory"));
    left.call("setValue", s.pane(Side::left).call("getCurrentDirectory"));
    left.call("save");
    right.call("save");
}

// What a closed screen must not leave running: the overlay dialogs, and the marquee's timer
// (keyLeft has just restarted it), whose next step would find the screen emptied.
void release_at_close(const py::Ref& self) {
    hostkit::handle_errors([&] { stop_marquee_timer(self); }, [](const py::Error& e) { py::print_error(e); });
    delete_overlays(self);
}

}  // namespace

void show_pane_folder(const py::Call& c, const ScreenState& s, Side side) {
    py::Ref folder = s.pane(side).call("getCurrentDirectory");
    py::Ref label = s.path_label(side);
    if (s.screen().attr("_TRUNCATE_PATH").truthy()) folder = c.global("truncatePath")(folder, label);
    label.call("setText", folder);
}

py::Ref layoutFinished(py::Call& c) {
    const py::Ref& self = c[0];
    const ScreenState s(self);
    s.set_roles(s.pane(Side::left), s.pane(Side::right), s.pane(Side::left));
    self.set_attr("png1", py::str("copy.png"));
    self.call("keyRight");
    self.call("keyLeft");

    py::Ref picture = c.global("LoadPixmap")(
        py::kw("cached", true),
        py::kw("path", c.global("_PLUGIN_PATH") + "/skin/images/left-right.png"));
    self.item("arrow").attr("instance").call("setPixmap", picture);
    self.call("setTitle", c.global("_PLUGIN_NAME"));

    if (c.global("size_width").as_long() < hostkit::kFullHdWidth) {
        py::Ref message = join({tr(c, "For the best view of"), py::str(" "), c.global("_PLUGIN_NAME"), py::str(" "),
                                tr(c, "please install some of FullHD skins")});
        // Shown over the browser without taking its keys; it hides itself after 7 seconds.
        s.box().call("start", 7000, tr(c, "Skin Info"), message, "information", false);
    }
    self.item("anim").attr("instance").call("hide");
    return py::None();
}

py::Ref onClose(py::Call& c) {
    const py::Ref& self = c[0];
    auto release = py::on_scope_exit([&] { release_at_close(self); });
    self.call("keyLeft");
    save_pane_folders(c, self);
    return py::None();
}

py::Ref keyLeft(py::Call& c) {
    activate(c, Side::left);
    return py::None();
}

py::Ref keyRight(py::Call& c) {
    activate(c, Side::right);
    return py::None();
}

py::Ref keyUp(py::Call& c) { return move_cursor(c, "up"); }
py::Ref keyDown(py::Call& c) { return move_cursor(c, "down"); }
py::Ref pageUp(py::Call& c) { return move_cursor(c, "pageUp"); }
py::Ref pageDown(py::Call& c) { return move_cursor(c, "pageDown"); }

}  // namespace fm::browser
