// Errors, texts, translations and console lines.
#include "hostkit.h"

namespace hostkit {

bool is_ordinary(const py::Error& e) { return e.matches(py::exc::Exception); }

py::Ref error_text(const py::Error& e) {
    if (e.value() && !e.value().is_none()) return py::builtin("str")(e.value());
    return py::str(e.what());
}

py::Ref join(const std::vector<py::Ref>& parts) { return py::str("").call("join", py::list(parts)); }

py::Ref join(std::initializer_list<py::Ref> parts) { return join(std::vector<py::Ref>(parts)); }

py::Ref tr(const py::Call& c, const char* text) { return c.global("_")(text); }

py::Ref tr(const py::Call& c, const std::string& text) { return c.global("_")(text); }

void console_line(const py::Ref& prefix, std::initializer_list<py::Ref> parts) {
    py::Ref str = py::builtin("str");
    std::vector<py::Ref> texts{str(prefix)};
    for (const py::Ref& part : parts) texts.push_back(str(part));
    py::print(join(texts));
}

void print_skin_width_line(const py::Ref& prefix, long long desktop_width) {
    const char* tail = desktop_width >= kFullHdWidth ? " - skin 1080p... ok"
                       : desktop_width == 1280       ? " - skin 720p... ne bum islo"
                                                     : " - skin je ispod 720p... ne bum islo";
    console_line(prefix, {py::str(tail)});
}

}  // namespace hostkit
