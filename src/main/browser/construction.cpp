// Construction of the file manager's screen ZELmain: key maps, panes, widgets, hooks and the
// overlay dialogs, in this order. Nothing is caught: a failing step fails the construction.
#include "browser.h"

namespace fm::browser {
namespace {

// Both panes are made here, so they differ only in their start folder and a changed flag changes
// both.
py::Ref make_pane(const py::Call& c, const py::Ref& start_folder) {
    return c.global("FileList")(start_folder, py::kw("showDirectories", true), py::kw("showFiles", true),
                                py::kw("matchingPattern", py::None()), py::kw("useServiceRef", false),
                                py::kw("inhibitDirs", false), py::kw("inhibitMounts", false),
                                py::kw("isTop", false), py::kw("enableWrapAround", false),
                                py::kw("additionalExtensions", py::None()));
}

}  // namespace

// The overlay dialogs of the screen, in the order they are made; the close hook deletes them.
const OverlayRow kOverlays[] = {
    {kBoxAttribute, "ZELMessage", nullptr},
    {kPopupAttribute, "ZELpopUpMenu", nullptr},
    {"cacheDialogFileInfo", "FileInfo", nullptr},
    {"cacheDialogArchiverViewer", "ArchiveViewer", nullptr},
    {"cacheDialogDownload", "ticker", "ZELWorkingTicker"},
};
// The header declares the table without a size, so loops in other files need this count. It
// follows the table by itself: five rows give 5.
const size_t kOverlayCount = sizeof(kOverlays) / sizeof(kOverlays[0]);

py::Ref ZELmain_init(py::Call& c) {
    const py::Ref& self = c[0];
    const py::Ref& session = c[1];

    self.set_attr("session", session);
    // The host's constructor makes the hook lists onLayoutFinish and onClose that are appended to
    // below, so it has to run before them.
    c.global("Screen").call("__init__", self, session);
    self.set_attr("skinName", py::str("FileManagerZEL"));
    self.call("_ensure_rclone_fuse");

    // These four maps start disabled. The hand-over finds them by item key, so a key renamed here
    // must also change where it is passed to hand_keys_to.
    hostkit::overlay_key_map(c, self, "dialogactions", "ZELdialogResponse", "ZELdialogStop");
    hostkit::overlay_key_map(c, self, "dialog_popup_menu", "ZELdialogPopUpMenuResponse", "ZELdialogPopUpMenuStop");
    hostkit::overlay_key_map(c, self, "dialog_file_info", "ZELdialogFileInfoStop", "ZELdialogFileInfoStop");
    hostkit::overlay_key_map(c, self, "dialog_archive_viewer", "ZELdialogArchiverViewerStop",
                             "ZELdialogArchiverViewerStop");

    // The hand-over switches this map under the key "actions". Its priority -1 puts it ahead of
    // the overlay maps, which have the default, so it must be off while an overlay is to receive
    // OK or EXIT.
    self.set_item("actions", hostkit::action_map(c, self,
                                                 {"OkCancelActions", "EPGSelectActions", "WizardActions",
                                                  "ColorActions", "NumberActions", "MenuActions",
                                                  "MoviePlayerActions", "KeyboardInputActions", "SetupActions"},
                                                 {
                                                     {"ok", "ok"},
                                                     {"cancel", "cancel"},
                                                     {"blue", "About"},
                                                     {"menu", "Menu"},
                                                     {"right", "keyRight"},
                                                     {"left", "keyLeft"},
                                                     {"up", "keyUp"},
                                                     {"down", "keyDown"},
                                                     {"nextBouquet", "pageDown"},
                                                     {"prevBouquet", "pageUp"},
                                                     {"upUp", "pageUp"},
                                                     {"downUp", "pageDown"},
                                                     {"pageUp", "pageUp"},
                                                     {"pageDown", "pageDown"},
                                                     {"info", "Info"},
                                                     {"yellow", "restartMe"},
                                                 },
                                                 -1));

    // Has to come before the panes, whose start folders are read from _LEFT_PATH and _RIGHT_PATH.
    self.call("dajConfig");

    self.set_item(pane_key(Side::left), make_pane(c, self.attr("_LEFT_PATH")));
    self.set_item(pane_key(Side::right), make_pane(c, self.attr("_RIGHT_PATH")));

    self.set_item("arrow", c.global("Pixmap")());
    // The labels must exist as items before the skin is applied, as that is when they get their
    // widgets. They start empty; `anim` is the one the name marquee moves and fills.
    for (const char* key : {"info", path_label_key(Side::left), path_label_key(Side::right), "anim"})
        self.set_item(key, c.global("Label")(""));

    // Runs once the skin has been applied, the first time the items' `instance` widgets can be
    // used.
    self.attr("onLayoutFinish").call("append", self.attr("layoutFinished"));
    // Python stores a method written `__onClose` in class ZELmain as `_ZELmain__onClose`, so the
    // lookup needs the mangled name. The plain `onClose` is the host's hook list.
    self.attr("onClose").call("append", self.attr(py::mangle("ZELmain", "__onClose").c_str()));

    for (const auto& o : kOverlays) {
        // The attribute exists, as None, even while its dialog is still being made.
        self.set_attr(o.attribute, py::None());
        // A row without a member names the class itself, like ZELMessage; the last row takes
        // ZELWorkingTicker out of the module `ticker`.
        py::Ref cls = o.member ? c.global(o.global).attr(o.member) : c.global(o.global);
        // instantiateDialog makes the dialog without running it, so it takes no keys until the
        // hand-over begins its map, and the session does not delete it when the screen closes; the
        // close hook has to.
        self.set_attr(o.attribute, session.call("instantiateDialog", cls));
    }
    return py::None();
}

}  // namespace fm::browser
