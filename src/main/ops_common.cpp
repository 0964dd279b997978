// Helpers shared by the file operations of ZELmain.
#include "ops_common.h"

namespace fm {
namespace ops {

void box(const py::Ref& self, const py::Ref& title, const py::Ref& message, const char* ikona, bool yes_no) {
    self.call("ZELdialogStart", -1, title, message, py::kw("ikona", ikona), py::kw("red", false),
              py::kw("YesNo", yes_no));
}

void error_box(const py::Call& c, const py::Ref& self, const char* message) {
    box(self, tr(c, "Error"), tr(c, message), "error", false);
}

void error_box_text(const py::Call& c, const py::Ref& self, const py::Ref& message) {
    box(self, tr(c, "Error"), message, "error", false);
}

py::Ref join(std::initializer_list<py::Ref> parts) {
    py::Ref out = py::str("");
    for (const auto& p : parts) out = py::add(out, p);
    return out;
}

bool writable(const py::Call& c, const py::Ref& path) {
    if (!path || path.is_none()) return false;
    py::Ref os = c.global("os");
    return os.call("access", path, os.attr("W_OK")).truthy();
}

py::Ref entry_path(const py::Ref& pane) {
    return py::add(pane.call("getCurrentDirectory"), pane.call("getFilename"));
}

py::Ref item_path(const py::Ref& self) {
    py::Ref active = self.attr("ACTIVE_LIST");
    if (self.attr("SOURCELIST").call("canDescent").truthy()) return active.call("getFilename");
    return entry_path(active);
}

py::Ref row(const py::Call& c, const char* label, const char* key, const char* suffix) {
    py::Ref shown = tr(c, label);
    if (*suffix) shown = py::add(shown, py::str(suffix));
    return py::tuple({shown, py::str(key)});
}

py::Ref separator() { return py::tuple({py::str(""), py::str("")}); }

void centred_popup(const py::Ref& self, const std::vector<py::Ref>& rows, int width_offset) {
    self.call("ZELdialogPopUpMenuStart", py::kw("rows", static_cast<long long>(rows.size())),
              py::kw("text_in_rows", py::list(rows)), py::kw("height", 70), py::kw("width", "auto"),
              py::kw("pos_left", "center"), py::kw("pos_top", "center"), py::kw("width_offset", width_offset));
}

py::Ref error_text(const py::Error& e) { return py::str(e.value() ? e.value().str() : std::string(e.what())); }

bool read_remotes(const py::Call& c, const py::Ref& self) {
    py::Ref path = c.global("_RCLONE_CONFIG");
    try {
        c.global("config_INI").call("read", path);
        return true;
    } catch (const py::Error& e) {
        // A file that the INI reader cannot parse (no section header, a broken line, a
        // repeated section, bytes that are not text): the user is told instead of the key
        // doing nothing. The sections read before stay in the reader.
        error_box_text(c, self, join({tr(c, "The remotes file can't be read."), py::str("\n"), error_text(e)}));
        return false;
    }
}

py::Ref third_field(const py::Ref& name) { return name.call("split", "/").item(static_cast<Py_ssize_t>(2)); }

}  // namespace ops
}  // namespace fm
