// The OK key of the browser: on the device list's add-source row it offers a network source
// (or the rclone install first), on a folder it descends, and on a file it hands over to the
// file-type dispatch.
#include "screen_helpers.h"
#include "zelmain.h"

namespace fm {
namespace {

const char* const kAddSourceRow = "dodaj_novi_izvor";
const char* const kRclone = "/usr/bin/rclone";

void offer_network_source(const py::Call& c, const py::Ref& self) {
    if (py::eq(c.global("fileExists")(kRclone), py::False())) {
        hostkit::message_box(self, tr(c, "Install rclone"),
                             tr(c, "It seems you do not have rclone library installed. Proceed with install? After "
                                   "install please restart enigma2."),
                             "question", true);
        self.set_attr("popup_response1", py::str("install_rclone"));
        return;
    }
    hostkit::centred_popup(self,
                           {hostkit::translated_row(c, "Local network", "add_local_network_path", " (NFS/Samba)"),
                            hostkit::translated_row(c, "Remote network", "add_remote_network_path",
                                                    " (https, (s)ftp, WebDEV, mega...)")},
                           250);
}

}  // namespace

py::Ref ok(py::Call& c) {
    const py::Ref& self = c[0];
    py::Ref filename = self.attr("ACTIVE_LIST").call("getFilename");
    if (py::eq(filename, py::str(kAddSourceRow))) {
        offer_network_source(c, self);
        return py::None();
    }
    py::Ref source = self.attr("SOURCELIST");
    if (source.call("canDescent").truthy()) {
        source.call("descent");
        self.call("doRefresh");
        self.call("start_animate", self.attr("ACTIVE_LIST").call("getFilename"));
        if (self.attr("_TRUNCATE_PATH").truthy()) {
            show_pane_folder(c, self, "list_right", "rightPath");
            show_pane_folder(c, self, "list_left", "leftPath");
        } else {
            show_pane_folder(c, self, "list_left", "leftPath");
            show_pane_folder(c, self, "list_right", "rightPath");
        }
        return py::None();
    }
    self.call("onFileAction");
    return py::None();
}

}  // namespace fm
