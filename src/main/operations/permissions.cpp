// Permissions and ownership of the selected file or folder, recursively, with one shell command
// run through execute. Refused for items the process may not write to, and for paths that lie
// on a cloud remote of the remotes file (one of the path's folders carries a remote's name).
#include "operations.h"

namespace fm::operations {
namespace {

struct Change {
    const char* key;
    const char* label;
};

const Change kChanges[] = {
    {"444", "Set 444 Permission"},
    {"644", "Set 644 Permission"},
    {"755", "Set 755 Permission"},
    {"777", "Set 777 Permission"},
    {"ownership_to_all_users", "Set Ownership to all users"},
    {"ownership_to_root_user", "Set Ownership to root user"},
};

void permissions_menu(const py::Call& c, const py::Ref& self) {
    std::vector<py::Ref> rows;
    for (const auto& ch : kChanges) rows.push_back(hostkit::translated_row(c, ch.label, ch.key, " (-R)"));
    hostkit::centred_popup(self, rows, 200);
}

// The folders of `path` (for a folder row the folder itself too), as a list of texts.
py::Ref folders_of(const py::Ref& path, bool is_folder) {
    py::Ref parts = py::list({});
    std::vector<py::Ref> all = path.call("split", "/").to_vector();
    size_t count = all.size();
    if (!is_folder && count > 0) --count;  // a file's own name is not a folder
    for (size_t i = 0; i < count; ++i)
        if (all[i].truthy()) parts.call("append", all[i]);
    return parts;
}

// True after showing the refusal when the path lies on a remote of the remotes file.
bool on_remote(const py::Call& c, const py::Ref& self, const py::Ref& path, bool is_folder, bool& unreadable) {
    unreadable = false;
    if (!c.global("fileExists")(c.global("_RCLONE_CONFIG")).truthy()) return false;
    if (!read_remotes(c, self)) {
        unreadable = true;
        return false;
    }
    std::vector<py::Ref> sections = c.global("config_INI").call("sections").to_vector();
    if (sections.empty()) return false;
    py::Ref folders = folders_of(path, is_folder);
    for (const auto& name : sections) {
        bool refused = false;
        hostkit::ignore_errors([&] {
            if (folders.contains(py::builtin("str")(name))) {
                hostkit::error_box(c, self, "Command not allowed on remote machine.");
                refused = true;
            }
        });
        if (refused) return true;
    }
    return false;
}

std::string command_for(const std::string& key, const std::string& p) {
    if (key == "ownership_to_all_users") return "chown -R nobody:nogroup " + p + " ; chmod -R 777 " + p;
    // Handing a tree to root changes its owner only; it is not made writable for everybody.
    if (key == "ownership_to_root_user") return "chown -R root:root " + p;
    return "chmod -R " + key + " " + p;
}

}  // namespace

bool permission_key(const py::Call& c, const py::Ref& self, const std::string& key) {
    if (key == keys::kSetPermission) {
        permissions_menu(c, self);
        return true;
    }
    bool known = false;
    for (const auto& ch : kChanges) known = known || key == ch.key;
    if (!known) return false;

    const ScreenState s(self);
    bool is_folder = s.source().call("canDescent").truthy();
    py::Ref path = s.item_path();
    self.set_attr("fajl_ili_folder", path);
    if (!writable(c, path)) {
        hostkit::error_box(c, self, "File or folder is read-only.");
        return true;
    }
    bool unreadable = false;
    if (on_remote(c, self, path, is_folder, unreadable) || unreadable) return true;
    self.call("execute", command_for(key, py::shell_quote(path.as_text())));
    return true;
}

}  // namespace fm::operations
