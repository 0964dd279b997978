// ZELmain.restartMe, doCheckUpdate, askToUpdate and doUpdate: the yellow key's restart and the
// self-update through the package manager.
#include "operations.h"

namespace fm::operations {

namespace {

// The package the update looks for: "enigma2-plugin-extensions-" + the plug-in name, lower-cased.
py::Ref update_package(const py::Call& c) {
    return "enigma2-plugin-extensions-" + c.global("_PLUGIN_NAME").call("lower");
}

}  // namespace

// restartMe(self): opens the plug-in's restart screen, then closes the file manager.
py::Ref restartMe(py::Call& c) {
    const py::Ref& self = c[0];
    py::Ref restart_screen = py::from_import(c.globals(), "restart", {"restartModule"}, 1)[0];
    self.attr("session").call("open", restart_screen);
    self.call("close");
    return py::None();
}

// doCheckUpdate(self): True when the package manager lists an upgrade of the plug-in, None when
// it lists none, False when the listing cannot be run or read. The package lists are refreshed
// first and the listing waits for that refresh to end; both waits let other threads run.
py::Ref doCheckUpdate(py::Call& c) {
    py::Ref os_popen = c.global("os_popen");
    // A failed refresh still lets the listing run, on the lists as they are.
    hostkit::ignore_errors(
        [&] { py::closing(os_popen("opkg update"), [](const py::Ref& update) { update.call("read"); }); });
    py::Ref result = py::False();  // stays so when the listing cannot be run or read
    hostkit::ignore_errors([&] {
        py::Ref wanted = update_package(c);
        result = py::closing(os_popen("opkg list-upgradable"), [&](const py::Ref& listing) {
            for (const py::Ref& line : listing)
                if (line.contains(wanted)) return py::True();
            return py::None();
        });
    });
    return result;
}

// askToUpdate(self): asks whether to install the new version; the answer goes to doUpdate.
py::Ref askToUpdate(py::Call& c) {
    const py::Ref& self = c[0];
    py::Ref message_box = c.global("MessageBox");
    self.attr("session").call("openWithCallback", self.attr("doUpdate"), message_box,
                              tr(c, "New version is avaiable. Do you want to install?"),
                              message_box.attr("TYPE_YESNO"), py::kw("default", true));
    return py::None();
}

// doUpdate(self, callback=None): on Yes, installs the plug-in's package after a refresh of the
// package lists, without restarting the interface.
py::Ref doUpdate(py::Call& c) {
    const py::Ref& self = c[0];
    if (c[1] != py::True()) return py::None();
    py::Ref installer = c.global("InstallSomething")(self.attr("session"), py::list({update_package(c)}));
    self.set_attr("InstallNesto", installer);
    self.attr("InstallNesto").call("install", py::kw("opkg_update", true), py::kw("with_restart", false));
    return py::None();
}

}  // namespace fm::operations
