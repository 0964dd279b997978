// truncatePath(path, label): fits a folder path into a label's width by replacing leading folders
// with ".../" (and, as a last resort, cutting the last component behind "..."). Widths are
// measured by rendering the text in the very label that will show it. A failing step ends the
// fitting: the path held at that moment is returned.
#include "browser.h"

namespace fm::browser {
namespace {

std::string repeat(const std::string& s, long long times) {
    std::string out;
    for (long long i = 0; i < times; ++i) out += s;
    return out;
}

// The pixel width of a text in the label (wrapping switched off first).
double text_width(const py::Ref& label, const py::Ref& text) {
    py::Ref widget = label.attr("instance");
    widget.call("setNoWrap", 1);
    label.call("setText", py::builtin("str")(text));
    return widget.call("calculateSize").call("width").as_double();
}

py::Ref fit(const py::Ref& label, py::Ref& path) {
    if (path != "/") path = path.call("rstrip", "/");
    const double available = label.attr("instance").call("size").call("width").as_double();
    if (text_width(label, path) <= available) return path;

    const std::vector<py::Ref> parts = path.call("split", "/").to_vector();
    const long long n = static_cast<long long>(parts.size());
    py::Ref slash = py::str("/");
    for (long long i = 0; i < n; ++i) {
        std::vector<py::Ref> rest(parts.begin() + i, parts.end());
        py::Ref candidate = "/" + repeat(".../", i > 1 ? i - 1 : 0) + slash.call("join", py::list(rest));
        if (text_width(label, candidate) <= available) return candidate;
    }

    py::Ref prefix = py::str(repeat(".../", n > 2 ? n - 2 : 0) + "...");
    const double prefix_width = text_width(label, prefix);
    const py::Ref& last = parts.back();
    const py::ssize_t last_len = last.len();
    for (py::ssize_t j = 0; j < last_len; ++j) {
        py::Ref tail = last.slice(j);
        if (text_width(label, tail) < available - prefix_width) return prefix + tail;
    }
    return path;
}

}  // namespace

py::Ref truncatePath(py::Call& c) {
    py::Ref path = c[0];
    const py::Ref& label = c[1];
    // A label that cannot measure leaves the path as far as fitting got.
    hostkit::ignore_errors([&] { path = fit(label, path); });
    return path;
}

}  // namespace fm::browser
