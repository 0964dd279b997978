// What every part of the file manager shares: the host helpers it uses everywhere, its settings
// and console lines, the action keys of its pop-ups and boxes, and a typed view over the state
// that its screen ZELmain keeps.
#pragma once
#include "hostkit.h"
#include "pyglue.h"
#include "screen_view.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace fm {

using hostkit::global_or_import;
using hostkit::join;
using hostkit::tr;

// The file manager's section of the host's settings tree: config.plugins.filemanagerzel.
constexpr const char* kSettingsSection = "filemanagerzel";

// The value of the file manager's setting `name` (may raise).
inline py::Ref setting_value(const py::Call& c, const char* name) {
    return hostkit::setting(c, kSettingsSection, name).attr("value");
}
// The value of the setting, or `fallback` when it cannot be read.
inline py::Ref setting_or(const py::Call& c, const char* name, const py::Ref& fallback,
                          hostkit::SettingRead read = hostkit::SettingRead::value) {
    return hostkit::setting_or(c, kSettingsSection, name, fallback, read);
}

// One console line behind the plug-in's name (the module-level _PLUGIN_NAME, read when used).
inline void console(const py::Call& c, std::initializer_list<py::Ref> parts) {
    hostkit::console_line(c.global("_PLUGIN_NAME"), parts);
}

// Adds ZELmain's methods to the class being built, in the class's order
// (zelmain_method_table.cpp).
void add_zelmain_methods(py::ClassBuilder& cls);

// The action keys of the pop-up rows, and the pending keys that a Yes/No box carries out on
// "yes", each named once for the place that sets it and the place that reads it.
namespace keys {
// Rows of the operations menu and its sub-menus.
constexpr const char* kCopy = "copy";
constexpr const char* kMove = "move";
constexpr const char* kDelete = "delete";
constexpr const char* kRename = "rename";
constexpr const char* kMakeNew = "make_new";
constexpr const char* kMakeNewFolder = "make_new_folder";
constexpr const char* kMakeNewFile = "make_new_file";
constexpr const char* kOpenAsText = "open_as_text";
constexpr const char* kSetPermission = "set_permission";
constexpr const char* kFolderSize = "calculate_folder_size";
constexpr const char* kRefresh = "refresh";
constexpr const char* kProperties = "properties";
constexpr const char* kSettings = "settings";
constexpr const char* kAbout = "about";
constexpr const char* kEditSource = "edit_source";
constexpr const char* kRemoveSource = "remove_source";  // also pending: the removal is asked first
// Rows of the network-source pop-up of the OK key.
constexpr const char* kAddLocalSource = "add_local_network_path";
constexpr const char* kAddRemoteSource = "add_remote_network_path";
// Rows of the information key's pop-up.
constexpr const char* kFileInfo = "get_regular_file_info";
constexpr const char* kMediaInfo = "get_metadata_file_info";
// Rows of the pop-ups of the file dispatch (scripts and archives).
constexpr const char* kRunScript = "run_script";  // also pending, until a row is chosen
constexpr const char* kArchivePreview = "kompresija_preview_files";
constexpr const char* kExtractToSource = "kompresija_extract_to_source_folder";
constexpr const char* kExtractToTarget = "kompresija_extract_to_target_folder";
constexpr const char* kExtractToTmp = "kompresija_extract_to_tmp_folder";
constexpr const char* kExtractToRoot = "kompresija_extract_to_root_folder";
// Pending keys of Yes/No questions (copy, move, delete and remove_source are their rows' keys).
constexpr const char* kOpenBigText = "prevelik_file";
constexpr const char* kInstallRclone = "install_rclone";
constexpr const char* kInstallMediaInfo = "install_mediainfo";
constexpr const char* kInstallPackage = "install_ipk";
// The file name of the device list's row that adds a network source.
constexpr const char* kAddSourceRow = "dodaj_novi_izvor";
}  // namespace keys

// The two panes and their path labels: the items list_left and leftPath, list_right and
// rightPath of the screen.
enum class Side { left, right };
inline const char* pane_key(Side side) { return side == Side::left ? "list_left" : "list_right"; }
inline const char* path_label_key(Side side) { return side == Side::left ? "leftPath" : "rightPath"; }

// The screen attributes of the two overlay dialogs that every box and pop-up of ZELmain uses.
constexpr const char* kBoxAttribute = hostkit::kMessageBoxAttribute;
constexpr const char* kPopupAttribute = "cacheDialogPopUP";

// A typed view over the state that ZELmain keeps in its attributes and items: the two panes and
// their roles, the two overlay dialogs and the pending key. It holds only the screen: every
// read goes to the screen when it is made, so it always sees the current roles.
class ScreenState : public hostkit::ScreenView {
public:
    explicit ScreenState(py::Ref screen) : ScreenView(std::move(screen), kPopupAttribute) {}

    // The pane of a side (list_left, list_right) and its path label (leftPath, rightPath).
    py::Ref pane(Side side) const { return screen_.item(pane_key(side)); }
    py::Ref path_label(Side side) const { return screen_.item(path_label_key(side)); }
    // The roles: the active pane (ACTIVE_LIST, with the cursor bar), the source of operations
    // (SOURCELIST, the same pane) and their target (TARGETLIST, the other one).
    py::Ref active() const { return screen_.attr("ACTIVE_LIST"); }
    py::Ref source() const { return screen_.attr("SOURCELIST"); }
    py::Ref target() const { return screen_.attr("TARGETLIST"); }
    void set_roles(const py::Ref& source, const py::Ref& target, const py::Ref& active) const {
        screen_.set_attr("SOURCELIST", source);
        screen_.set_attr("TARGETLIST", target);
        screen_.set_attr("ACTIVE_LIST", active);
    }
    // The side of the active pane as the screen records it (AKTIVNALISTA, "left" or "right").
    bool left_is_active() const { return screen_.attr("AKTIVNALISTA") == "left"; }
    void set_active_side(Side side) const {
        screen_.set_attr("AKTIVNALISTA", py::str(side == Side::left ? "left" : "right"));
    }
    // The selected row's name (getFilename of the active pane).
    py::Ref selected_name() const { return active().call("getFilename"); }
    // The selected item's path: the active pane's folder followed by the row's name.
    py::Ref entry_path() const {
        py::Ref pane = active();
        return pane.call("getCurrentDirectory") + pane.call("getFilename");
    }
    // The selected item's path as the operations use it: a folder row's own path (the pane
    // gives folders in full), else the folder followed by the file's name.
    py::Ref item_path() const {
        if (source().call("canDescent").truthy()) return selected_name();
        return entry_path();
    }

    // The overlay dialogs: the message box (cacheDialog) and the pop-up list (cacheDialogPopUP).
    py::Ref box() const { return screen_.attr(kBoxAttribute); }

    // The pending key (popup_response1): what the next "yes" carries out. None while none was
    // ever set; "" once one has been handled.
    py::Ref pending_key() const { return screen_.attr_or("popup_response1", py::None()); }
    void set_pending_key(const py::Ref& key) const { screen_.set_attr("popup_response1", key); }
    void set_pending_key(const char* key) const { set_pending_key(py::str(key)); }
    void clear_pending_key() const { set_pending_key(""); }
    // Whether OK on the box answers a Yes/No question the screen asked (its own record).
    bool box_asks_yes_no() const { return hostkit::box_asks_yes_no(screen_); }
};

}  // namespace fm
