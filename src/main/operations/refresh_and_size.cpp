// ZELmain.doRefresh, newRefresh, calculateSize and human_size: re-reading both panes, the
// refresh waiter that follows a transfer, the folder-size worker and the size text of the
// big-file question.
//
// newRefresh and calculateSize run on worker threads. They only read the screen; every change
// of the screen (pane refreshes, marquee, message boxes) is handed to the interface thread.
#include "operations.h"

#include <cmath>

namespace fm::operations {

namespace {

// Longest piece of du's error text shown in the error box: a folder with thousands of
// unreadable entries must not flood the box. Under a size only du's first complaint is shown.
constexpr int kMaxErrorLines = 5;
constexpr int kMaxLinesUnderSize = 1;

// The first `max_lines` non-empty lines of an error text, without trailing white space.
py::Ref first_lines(const py::Ref& text, int max_lines) {
    std::vector<py::Ref> kept;
    for (const py::Ref& line : text.call("splitlines")) {
        py::Ref stripped = line.call("rstrip");
        if (!stripped.truthy()) continue;
        kept.push_back(stripped);
        if (static_cast<int>(kept.size()) >= max_lines) break;
    }
    return py::str("\n").call("join", py::list(kept));
}

// The size text of du's human-readable field: 4.0K -> "4.0 KB", 1.5G -> "1.5 GB".
py::Ref du_size_text(const py::Ref& field) {
    py::Ref t = field;
    for (const char* unit : {"K", "M", "G", "T"}) t = t.call("replace", unit, std::string(" ") + unit + "B");
    return t;
}

// Posts "close the wait box, then show this box" to the interface thread.
void post_result_box(const py::Ref& self, const py::Ref& title, const py::Ref& message, const char* icon) {
    py::post_to_ui([self, title, message, icon] {
        if (!hostkit::screen_is_open(self)) return;
        self.call("ZELdialogStop");
        hostkit::message_box(self, title, message, icon);
    });
}

}  // namespace

// doRefresh(self, seconds=1, auto_refresh=False): both panes read their folders again.
py::Ref doRefresh(py::Call& c) {
    const ScreenState s(c[0]);
    s.pane(Side::right).call("refresh");
    s.pane(Side::left).call("refresh");
    return py::None();
}

// newRefresh(self, seconds=0.5): waits for the transfer worker to go idle, testing its busy
// flag on a fixed grid of `seconds` counted from one second after the start, then refreshes both
// panes once and restarts the marquee on the selected name.
py::Ref newRefresh(py::Call& c) {
    py::Ref self = c[0];
    const double period = c[1].as_double();
    py::Ref time_mod = c.global("time");
    time_mod.call("sleep", 1);
    const double t0 = time_mod.call("time").as_double();
    for (;;) {
        py::Ref busy = c.global("ticker").attr("isWorking");
        if (busy == py::False()) break;
        double elapsed = time_mod.call("time").as_double() - t0;
        double wait = period - std::fmod(elapsed, period);
        time_mod.call("sleep", wait);
    }
    py::post_to_ui([self] {
        if (!hostkit::screen_is_open(self)) return;
        const ScreenState s(self);
        s.pane(Side::right).call("refresh");
        s.pane(Side::left).call("refresh");
        self.call("start_animate", s.selected_name());
    });
    return py::None();
}

// calculateSize(self): measures fajl_ili_folder with du and replaces the "Calculating" box
// with the result. When du fails the wait box is replaced by an error box with du's own words;
// when du still printed a size (some entry below could not be read) that size is shown, with
// du's first complaint below it, since it is only the size of what could be read.
py::Ref calculateSize(py::Call& c) {
    py::Ref self = c[0];
    // A closed screen gets no more screen steps: the user left the file manager before the
    // worker started, or while it ran (checked again when the result is shown).
    if (!hostkit::screen_is_open(self)) return py::None();
    py::Ref item = self.attr("fajl_ili_folder");
    std::string path = item.is_str() ? item.as_text() : item.str();
    py::ProcessResult r;
    try {
        r = py::run_shell("du -sh " + py::shell_quote(path));
    } catch (const py::Error& e) {
        // A name holding a NUL starts no du: its error takes the wait box's place, as du's own
        // failure does.
        if (!e.matches(py::exc::ValueError)) throw;
        post_result_box(self, tr(c, "Error"), hostkit::error_text(e), "error");
        return py::None();
    }

    std::vector<py::Ref> fields = py::bytes(r.out).call("split").to_vector();
    py::Ref error_output = py::decode_utf8_lossy(r.err);
    if (fields.empty()) {
        py::Ref error_text = first_lines(error_output, kMaxErrorLines);
        py::Ref message = error_text.truthy() ? error_text : tr(c, "The size could not be calculated");
        post_result_box(self, tr(c, "Error"), message, "error");
        return py::None();
    }
    py::Ref size = du_size_text(fields[0].call("decode", "utf-8", "replace"));
    py::Ref message = join({tr(c, "The size is"), py::str(": "), size});
    py::Ref complaint = first_lines(error_output, kMaxLinesUnderSize);
    if (r.status != 0 && complaint.truthy()) {
        message = join({message, py::str("\n"), complaint});
    }
    post_result_box(self, tr(c, "Finished"), message, "information");
    return py::None();
}

// human_size(self, n, pow=0, b=1024, u='B', pre=['', 'Ki', ... 'Yi']): the arithmetic and the
// formatting are Python's own ("{:,.1f}" rounding and grouping included).
py::Ref human_size(py::Call& c) {
    const py::Ref& n = c[1];
    const py::Ref& pw = c[2];
    const py::Ref& b = c[3];
    const py::Ref& u = c[4];
    const py::Ref& pre = c[5];

    py::Ref m = n * py::pow(b, pw);
    // e = min(int(log(max(m, 1), b)), len(pre) - 1)
    py::Ref lg = c.global("log")(py::builtin("max")(m, 1), b);
    long long e = py::builtin("int")(lg).as_long();
    const long long last = pre.len() - 1;
    if (e > last) e = last;
    int decimals = e == 0 ? 0 : 1;
    py::Ref value = m / py::pow(b, static_cast<double>(e));  // m / b ** float(e)
    return py::str("{0:,.{1}f} {2}{3}").call("format", value, decimals, pre.item(e), u);
}

}  // namespace fm::operations
