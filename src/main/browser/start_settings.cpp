// Settings read while ZELmain is built: the cloud mount, the two start folders (checked against
// the mount table and for existence) and whether the path labels are fitted; and the opening of
// the plug-in's settings screen.
#include "browser.h"

namespace fm::browser {
namespace {

// Folders under these areas must lie on a file system mounted there.
const char* const kMountAreas[] = {"/media/", "/mnt/", "/net/", "/run/"};

bool starts_with(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// True when `path` is the mount point itself or lies below it, comparing whole path components:
// with /media/hdd mounted, /media/hdd/x is on it and /media/hdd2 is not.
bool on_mount_point(const std::string& path, const std::string& mount_point) {
    if (!mount_point.empty() && mount_point.back() == '/') return starts_with(path, mount_point) ||
                                                                  path + "/" == mount_point;
    return path == mount_point || starts_with(path, mount_point + "/");
}

bool mounted(const py::Ref& path_ref) {
    if (path_ref.is_none() || !path_ref.truthy()) return false;
    if (!path_ref.is_str()) return false;
    const std::string path = path_ref.as_text();
    if (path == "None") return false;
    if (path == "/") return true;

    py::Ref table = py::read_file(py::str("/proc/mounts"));
    for (const py::Ref& line : table.call("split", "\n")) {
        std::vector<py::Ref> fields = line.call("split").to_vector();
        if (fields.size() < 2) continue;
        const std::string mount_point = fields[1].as_text();
        if (mount_point != "/" && on_mount_point(path, mount_point)) return true;
    }
    return false;
}

// None when the folder is in a mount area but not mounted, or is not an existing folder.
py::Ref checked_folder(const py::Call& c, const py::Ref& self, const py::Ref& folder) {
    if (folder.is_none()) return folder;
    bool in_area = false;
    for (const char* area : kMountAreas) {
        if (folder.call("startswith", area).truthy()) {
            in_area = true;
            break;
        }
    }
    if (in_area && !self.call("is_mounted_safe", folder).truthy()) return py::None();
    if (!c.global("os").attr("path").call("isdir", folder).truthy()) return py::None();
    return folder;
}

}  // namespace

py::Ref is_mounted_safe(py::Call& c) {
    // A path that cannot be checked (an unreadable mount table) counts as not mounted.
    bool on_mount = false;
    hostkit::ignore_errors([&] { on_mount = mounted(c[1]); });
    return py::boolean(on_mount);
}

py::Ref dajConfig(py::Call& c) {
    const py::Ref& self = c[0];
    py::Ref file_exists = c.global("fileExists");
    if (file_exists("/usr/bin/rclone").truthy() && file_exists(c.global("_RCLONE_CONFIG")).truthy()) {
        // A cloud remote that cannot be mounted must not keep the file manager from opening.
        hostkit::handle_errors([&] { c.global("rCloud").call("mount"); }, [&](const py::Error& e) {
            console(c, {py::str(" - cloud mount failed: "), hostkit::error_text(e)});
        });
    }
    const py::Ref home = py::str("/home/root/");
    self.set_attr("_LEFT_PATH", setting_or(c, "LeftPath", home, hostkit::SettingRead::get_value));
    self.set_attr("_LEFT_PATH", checked_folder(c, self, self.attr("_LEFT_PATH")));
    self.set_attr("_RIGHT_PATH", setting_or(c, "RightPath", home, hostkit::SettingRead::get_value));
    self.set_attr("_RIGHT_PATH", checked_folder(c, self, self.attr("_RIGHT_PATH")));
    self.set_attr("_TRUNCATE_PATH", setting_or(c, "truncatePath", py::False()));
    return py::None();
}

py::Ref config(py::Call& c) {
    c[0].attr("session").call("open", c.global("ZELconfig"));
    return py::None();
}

}  // namespace fm::browser
