// Archive extraction in the host's console: extract picks the program by the archive's
// extension and runs one command; run_after, called by the console when it has finished, tells
// the user how it went and refreshes both panes.
//
// The console does not tell its finished callback whether the command succeeded, so the script
// writes the command's exit status into a private temporary file that run_after reads.
#include "operations.h"

namespace fm::operations {
namespace {

// Attributes of the screen that carry one extraction from extract to run_after.
constexpr const char* kArchiveAttr = "extract_archive";
constexpr const char* kStatusAttr = "extract_status_file";

std::string command_for(const py::Call& c, const std::string& extension, const std::string& archive,
                        const std::string& target) {
    auto in = [&](const char* list) { return c.global(list).contains(py::str(extension)); };
    const std::string a = py::shell_quote(archive);
    if (in("EXTENSIONS_ZIP")) return "unzip -o " + a + " -d " + py::shell_quote(target);
    if (in("EXTENSIONS_TAR")) return "tar -xvf " + a + " -C " + py::shell_quote(target);
    if (in("EXTENSIONS_RAR")) return "unrar x " + a + " " + py::shell_quote(target) + " -o+";
    if (in("EXTENSIONS_ARCHIVE")) return "7za x " + a + " " + py::shell_quote("-o" + target) + " -y";
    return std::string();
}

// A new empty file for the exit status, or none when no temporary file can be made.
py::Ref status_file() {
    py::Ref path = py::None();
    hostkit::ignore_errors([&] {
        auto [fd, made] = py::unpack<2>(py::import("tempfile").call("mkstemp", py::kw("prefix", "zel-extract-"),
                                                                    py::kw("suffix", ".status")));
        py::import("os").call("close", fd);
        path = made;
    });
    return path;
}

}  // namespace

py::Ref extract(py::Call& c) {
    const py::Ref& self = c[0];
    const py::Ref& filename = c[1];
    const py::Ref& target = c[2];
    // Nothing to extract into (the other pane shows the device list) or a failure on the way:
    // nothing is started and nothing is shown.
    hostkit::ignore_errors([&] {
        if (target.is_none()) return;
        py::Ref extension = filename.call("rpartition", ".").item(2).call("lower");
        std::string cmd = command_for(c, extension.as_text(), filename.as_text(), target.as_text());
        if (cmd.empty()) return;

        std::string script = "echo " + py::shell_quote(tr(c, "Extracting, please wait...").as_text()) + "\n" + cmd;
        py::Ref status = status_file();
        if (!status.is_none()) {
            script += "\nzel_status=$?; echo $zel_status > " + py::shell_quote(status.as_text()) +
                      "; exit $zel_status";
        }
        self.set_attr(kArchiveAttr, filename);
        self.set_attr(kStatusAttr, status);
        // A console that does not open leaves no status file behind.
        auto forget_status = py::on_scope_exit([&] {
            if (!status.is_none()) hostkit::ignore_errors([&] { py::import("os").call("unlink", status); });
            self.set_attr(kStatusAttr, py::None());
        });
        self.attr("session").call("open", c.global("Console"), tr(c, "Extracting..."), py::list({py::str(script)}),
                                  py::kw("finishedCallback", self.attr("run_after")), py::kw("closeOnSuccess", true));
        forget_status.dismiss();
    });
    return py::None();
}

py::Ref run_after(py::Call& c) {
    const py::Ref& self = c[0];
    py::Ref status = self.attr_or(kStatusAttr, py::None());
    py::Ref archive = self.attr_or(kArchiveAttr, py::None());
    bool failed = false;
    if (!status.is_none()) {
        std::string code;
        hostkit::ignore_errors([&] { code = py::read_file(status).call("strip").str(); });
        hostkit::ignore_errors([&] { py::import("os").call("unlink", status); });
        self.set_attr(kStatusAttr, py::None());
        failed = code != "0";
    }
    if (failed) {
        hostkit::error_box_text(c, self, join({tr(c, "Extraction failed"), py::str(": "), archive}));
    } else {
        hostkit::message_box(self, tr(c, "Information"), tr(c, "Finished"), "information");
    }
    self.call("doRefresh");
    return py::None();
}

}  // namespace fm::operations
