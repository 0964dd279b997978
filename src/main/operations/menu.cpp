// Menu: the operations pop-up of the menu key. The rows depend on where the cursor stands (device
// list or folder, first row or below it, the add-source row, a mounted cloud remote) and on what
// the other pane shows; the choice goes to ZELdialogPopUpMenuResponse.
#include "operations.h"

namespace fm::operations {
namespace {

struct RowDef {
    const char* label;
    const char* key;
    const char* suffix;
};

const RowDef kCopy{"Copy", keys::kCopy, ""};
const RowDef kMove{"Move", keys::kMove, ""};
const RowDef kDelete{"Delete", keys::kDelete, ""};
const RowDef kRename{"Rename", keys::kRename, ""};
const RowDef kMakeNew{"Make new", keys::kMakeNew, "..."};
const RowDef kOpenText{"Open as Text", keys::kOpenAsText, ""};
const RowDef kPermissions{"Set Permissions", keys::kSetPermission, "..."};
const RowDef kSize{"Calculate Size", keys::kFolderSize, ""};
const RowDef kRefresh{"Refresh", keys::kRefresh, ""};
const RowDef kProperties{"Properties", keys::kProperties, ""};
const RowDef kSettings{"Settings", keys::kSettings, ""};
const RowDef kAbout{"About", keys::kAbout, ""};
const RowDef kEditSource{"Edit source", keys::kEditSource, ""};
const RowDef kRemoveSource{"Remove source", keys::kRemoveSource, ""};
const RowDef kSeparator{nullptr, nullptr, nullptr};

using RowSet = std::vector<RowDef>;

// The fixed row sets, one per location.
const RowSet kRemoteRows{kEditSource, kRemoveSource, kRefresh, kSize, kSettings, kAbout};
const RowSet kFolderOtherOnDevices{kDelete,     kRename,      kMakeNew, kOpenText, kSeparator, kPermissions,
                                   kSize,       kRefresh,     kProperties, kSeparator, kSettings, kAbout};
const RowSet kFirstRowOtherOnDevices{kMakeNew, kSize, kRefresh, kProperties, kSeparator, kSettings, kAbout};
const RowSet kAddSourceRow{kRefresh, kSettings, kAbout};
const RowSet kDeviceList{kRefresh, kSize, kSettings, kAbout};
const RowSet kFirstRow{kMakeNew, kSize, kRefresh, kSeparator, kSettings, kAbout};
const RowSet kBothInFolders{kCopy,        kMove,    kDelete,     kRename,    kMakeNew, kOpenText, kSeparator,
                            kPermissions, kSize,    kRefresh,    kProperties, kSeparator, kSettings, kAbout};

// The pop-up's left edge on the screen, over the active pane: the left pane's, the right pane's.
constexpr int kLeftOverLeftPane = 150;
constexpr int kLeftOverRightPane = 1200;

void open_menu(const py::Call& c, const py::Ref& self, const RowSet& set, int pos_left) {
    std::vector<py::Ref> rows;
    rows.reserve(set.size());
    for (const auto& r : set)
        rows.push_back(r.label ? hostkit::translated_row(c, r.label, r.key, r.suffix) : hostkit::popup_separator());
    self.call("ZELdialogPopUpMenuStart", py::kw("rows", rows.size()),
              py::kw("text_in_rows", py::list(rows)), py::kw("height", 60), py::kw("width", 600),
              py::kw("pos_left", pos_left), py::kw("pos_top", "center"));
}

}  // namespace

py::Ref Menu(py::Call& c) {
    const py::Ref& self = c[0];
    const ScreenState s(self);
    py::Ref active = s.active();
    py::Ref target = s.target();

    // The direction picture of a later copy or move, and where the list opens.
    bool left_active = active == s.pane(Side::left);
    self.set_attr("png1", py::str(left_active ? "right.png" : "left.png"));
    int pos_left = left_active ? kLeftOverLeftPane : kLeftOverRightPane;

    long long index = active.call("getSelectionIndex").as_long();
    py::Ref active_folder = active.call("getCurrentDirectory");
    py::Ref other_folder = target.call("getCurrentDirectory");

    // A mounted cloud remote on the device list: its name is the second folder level of the row.
    py::Ref remotes = c.global("_RCLONE_CONFIG");
    if (c.global("fileExists")(remotes).truthy()) {
        if (!read_remotes(c, self)) return py::None();
        std::vector<py::Ref> sections = c.global("config_INI").call("sections").to_vector();
        if (!sections.empty()) {
            bool is_remote = false;
            hostkit::ignore_errors([&] {
                std::string field = third_field(active.call("getFilename")).str();
                for (const auto& s : sections) {
                    if (active_folder.is_none() && s.str() == field) {
                        is_remote = true;
                        break;
                    }
                }
            });
            if (is_remote) {
                open_menu(c, self, kRemoteRows, pos_left);
                return py::None();
            }
        }
    }

    const RowSet* rows;
    if (!active_folder.is_none() && other_folder.is_none() && index > 0)
        rows = &kFolderOtherOnDevices;
    else if (!active_folder.is_none() && other_folder.is_none() && index == 0)
        rows = &kFirstRowOtherOnDevices;
    else if (active.call("getFilename") == keys::kAddSourceRow)
        rows = &kAddSourceRow;
    else if (active_folder.is_none())
        rows = &kDeviceList;
    else if (index == 0)
        rows = &kFirstRow;
    else
        rows = &kBothInFolders;
    open_menu(c, self, *rows, pos_left);
    return py::None();
}

}  // namespace fm::operations
