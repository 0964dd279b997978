// The cloud-remotes file of rclone: ZELmain.writeNivrarCloud writes it with the two read-only
// remotes of the image server, the operations read it into the shared reader config_INI, and
// ZELmain._ensure_rclone_fuse makes the fusermount3 name that newer rclone looks for.
#include "operations.h"

#ifndef ZEL_IMAGE_SERVER_HOST
#define ZEL_IMAGE_SERVER_HOST "images.nivra.example"
#endif

namespace fm::operations {

namespace {

// Host name of the image server: the module-level _IMAGE_SERVER_HOST when the module has one,
// else the host chosen when the module was built.
std::string image_server_host(const py::Call& c) {
    py::Ref host = c.find_global("_IMAGE_SERVER_HOST");
    return host ? host.str() : ZEL_IMAGE_SERVER_HOST;
}

std::string remotes_text(const std::string& host, const std::string& image_version) {
    const std::string images = "https://" + host + ":443/OU/images/" + image_version + "/";
    const std::string plugins = "https://" + host + ":443/OU/images/Plugins/";
    return "[Nivra Images]\n"
           "type = http\n"
           "host = " + images + "\n"
           "port = 443\n"
           "rw = no\n"
           "path = /OU/images/6.5/\n"
           "user = \n"
           "pass = \n"
           "url = " + images + "\n"
           "vendor = other\n"
           "protocol = Web server directory (HTTPS)\n"
           "\n"
           "[Nivra Plugins]\n"
           "type = http\n"
           "host = " + plugins + "\n"
           "port = 443\n"
           "rw = no\n"
           "path = /OU/images/Plugins/\n"
           "user = \n"
           "pass = \n"
           "url = " + plugins + "\n"
           "vendor = other\n"
           "protocol = Web server directory (HTTPS)\n"
           "\n"
           " ";
}

// Makes the folder chain of `folder` one level at a time. Failures of the operating system end
// it silently; anything else is reported on the console. The caller goes on in both cases.
void make_folder_chain(const py::Call& c, const py::Ref& os, const py::Ref& folder) {
    hostkit::handle_errors(
        [&] {
            std::vector<py::Ref> pieces = folder.call("split", "/").to_vector();
            size_t first = (!pieces.empty() && !pieces[0].truthy()) ? 1 : 0;
            py::Ref path = py::str("");
            for (size_t i = first; i < pieces.size(); ++i) {
                path = path + "/" + pieces[i];
                if (!os.attr("path").call("exists", path).truthy()) os.call("mkdir", path);
            }
        },
        [&](const py::Error& e) {
            if (e.matches(py::exc::OSError)) return;
            console(c, {py::str(" --main--ZELMain--writeNivrarCloud: "), hostkit::error_text(e)});
        });
}

}  // namespace

// writeNivrarCloud(self): replaces the cloud-remotes file with the two image-server remotes.
// The text goes to a temporary file next to the target (a link's target), which is then renamed
// over it: a write that fails half-way leaves the old file whole.
py::Ref writeNivrarCloud(py::Call& c) {
    py::Ref os = c.global("os");
    py::Ref config_path = c.global("_RCLONE_CONFIG");
    py::Ref folder = config_path.call("rsplit", "/", 1).item(0);
    if (!c.global("pathExists")(folder).truthy()) make_folder_chain(c, os, folder);

    std::string version = c.global("boxbranding").call("getImageVersion").str();
    py::Ref text = py::str(remotes_text(image_server_host(c), version));

    hostkit::replace_file_content(config_path, text.call("encode", "utf-8"));
    return py::None();
}

// _ensure_rclone_fuse(self): with rclone installed and only the old name /usr/bin/fusermount
// present, links /usr/bin/fusermount3 to it. Never fails: problems are printed only.
py::Ref ensure_rclone_fuse(py::Call& c) {
    py::Ref os = c.global("os");
    py::Ref exists = os.attr("path").attr("exists");
    if (!exists("/usr/bin/rclone").truthy()) return py::None();
    if (exists("/usr/bin/fusermount3").truthy()) return py::None();
    if (!exists("/usr/bin/fusermount").truthy()) return py::None();
    hostkit::handle_errors(
        [&] {
            os.call("symlink", "/usr/bin/fusermount", "/usr/bin/fusermount3");
            console(c, {py::str(" - fusermount3 symlink created")});
        },
        [&](const py::Error& e) {
            console(c, {py::str(" - failed to create fusermount3 symlink: "), hostkit::error_text(e)});
        });
    return py::None();
}

bool read_remotes(const py::Call& c, const py::Ref& self) {
    py::Ref path = c.global("_RCLONE_CONFIG");
    // A file that the INI reader cannot parse (no section header, a broken line, a repeated
    // section, bytes that are not text): the user is told instead of the key doing nothing. The
    // sections read before stay in the reader.
    return hostkit::handle_errors([&] { c.global("config_INI").call("read", path); }, [&](const py::Error& e) {
        hostkit::error_box_text(
            c, self, join({tr(c, "The remotes file can't be read."), py::str("\n"), hostkit::error_text(e)}));
    });
}

py::Ref third_field(const py::Ref& name) { return name.call("split", "/").item(2); }

}  // namespace fm::operations
