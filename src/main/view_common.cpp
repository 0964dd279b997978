#include "view_common.h"

namespace fm::view {

py::Ref host(const py::Call& c, const char* name, const char* module) {
    PyObject* bound = PyDict_GetItemString(c.globals().get(), name);  // borrowed
    if (bound) return py::Ref::borrow(bound);
    return py::import(module).attr(name);
}

std::string tr_text(const py::Call& c, const std::string& text) { return tr(c, text).str(); }

py::Ref fm_setting(const py::Call& c, const char* name) {
    return host(c, "config", "Components.config").attr("plugins").attr("filemanagerzel").attr(name);
}

py::Ref fm_setting_value(const py::Call& c, const char* name) { return fm_setting(c, name).attr("value"); }

py::Ref action_map(const py::Call& c, const py::Ref& self, const std::vector<const char*>& contexts,
                   const std::vector<std::pair<const char*, const char*>>& actions, bool has_prio, int prio) {
    std::vector<py::Ref> ctx;
    for (const char* x : contexts) ctx.push_back(py::str(x));
    py::Ref table = py::dict();
    for (const auto& a : actions) table.set_item(a.first, self.attr(a.second));
    py::Ref cls = host(c, "ActionMap", "Components.ActionMap");
    if (has_prio) return cls(py::list(ctx), table, prio);
    return cls(py::list(ctx), table);
}

std::string error_text(const py::Error& e) {
    if (e.value()) return e.value().str();
    if (e.type()) return e.type().str();
    return e.what();
}

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace fm::view
