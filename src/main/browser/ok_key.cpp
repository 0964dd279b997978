// The OK key of the browser: on the device list's add-source row it offers a network source
// (or the rclone install first), on a folder it descends, and on a file it hands over to the
// file-type dispatch.
#include "browser.h"

namespace fm::browser {
namespace {

const char* const kRclone = "/usr/bin/rclone";

void offer_network_source(const py::Call& c, const py::Ref& self) {
    if (c.global("fileExists")(kRclone) == py::False()) {
        hostkit::message_box(self, tr(c, "Install rclone"),
                             tr(c, "It seems you do not have rclone library installed. Proceed with install? After "
                                   "install please restart enigma2."),
                             "question", true);
        ScreenState(self).set_pending_key(keys::kInstallRclone);
        return;
    }
    hostkit::centred_popup(self,
                           {hostkit::translated_row(c, "Local network", keys::kAddLocalSource, " (NFS/Samba)"),
                            hostkit::translated_row(c, "Remote network", keys::kAddRemoteSource,
                                                    " (https, (s)ftp, WebDEV, mega...)")},
                           250);
}

}  // namespace

py::Ref ok(py::Call& c) {
    const py::Ref& self = c[0];
    const ScreenState s(self);
    if (s.selected_name() == keys::kAddSourceRow) {
        offer_network_source(c, self);
        return py::None();
    }
    py::Ref source = s.source();
    if (source.call("canDescent").truthy()) {
        source.call("descent");
        self.call("doRefresh");
        self.call("start_animate", s.selected_name());
        // Fitted labels are measured right first; plain ones are set left first.
        const bool fitted = self.attr("_TRUNCATE_PATH").truthy();
        show_pane_folder(c, s, fitted ? Side::right : Side::left);
        show_pane_folder(c, s, fitted ? Side::left : Side::right);
        return py::None();
    }
    self.call("onFileAction");
    return py::None();
}

}  // namespace fm::browser
