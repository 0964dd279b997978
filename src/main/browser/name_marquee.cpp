// The name marquee: when the selected row's name is too long for the row, the label `anim` is
// laid over the row and, after 0.8 seconds, the name scrolls through it one character every
// 80 ms, followed by ten blanks, in a loop. Each start ends the previous marquee.
#include "browser.h"

namespace fm::browser {
namespace {

constexpr long long kFolderLimit = 50;  // an enterable folder row
constexpr long long kFileLimit = 45;    // any other row
constexpr long long kRowHeight = 80;
constexpr long long kLabelOffset = 75;
constexpr long long kStepMs = 80;
const char* const kGap = "          ";  // ten blanks between the end and the start of the name

long long name_limit(const py::Ref& self) {
    return ScreenState(self).source().call("canDescent").truthy() ? kFolderLimit : kFileLimit;
}

void park(const py::Call& c, const py::Ref& self) {
    py::Ref widget = self.item("anim").attr("instance");
    widget.call("hide");
    widget.call("move", c.global("ePoint")(py::constant<-500>(), py::constant<-500>()));
    stop_marquee_timer(self);
}

// The last component of a row name: trailing "/" dropped, then the part after the last "/".
// A step that fails leaves the name as it was before it.
py::Ref row_name(py::Ref text) {
    hostkit::ignore_errors([&] {
        if (py::endswith(text, "/")) text = py::rstrip(text, text.item(-1));
    });
    hostkit::ignore_errors([&] { text = py::split_last(text, "/"); });
    return text;
}

}  // namespace

void stop_marquee_timer(const py::Ref& self) {
    if (self.has_attr("anim_timer")) self.attr("anim_timer").call("stop");
}

py::Ref start_animate(py::Call& c) {
    const py::Ref& self = c[0];
    const ScreenState s(self);
    py::Ref active = s.active();
    py::Ref index = active.call("getSelectionIndex");
    py::Ref folder = s.source().call("getCurrentDirectory");
    if (folder == "" || index == 0) {
        park(c, self);
        return py::None();
    }

    py::Ref widget = active.attr("instance");
    py::Ref position = widget.call("position");
    py::Ref x = position.call("x");
    py::Ref y = position.call("y");
    py::Ref height = widget.call("size").call("height");
    // The row's place within the visible page of the list.
    py::Ref top = index * kRowHeight % height + y;
    self.item("anim").attr("instance").call("move", c.global("ePoint")(x + kLabelOffset, top));

    py::Ref name = row_name(c[1]);
    if (name.len() <= name_limit(self)) {
        park(c, self);
        return py::None();
    }
    self.item("anim").call("setText", name);
    self.set_attr("vrti", py::False());
    self.set_attr("anim_text_to_draw", name + kGap);
    self.set_attr("anim_index", py::integer(0));
    self.call("animate_text", false);
    stop_marquee_timer(self);
    self.call("sleep_animate", 0.8, name);
    return py::None();
}

py::Ref sleep_animate(py::Call& c) {
    const py::Ref& self = c[0];
    self.set_attr("vrti", py::True());
    py::Ref timer = c.global("eTimer")();
    self.set_attr("anim_timer", timer);
    py::Ref step = self.attr("animate_text");
    // Hosts whose timers have no timeout signal take the step as a callback. The hosts of this
    // family have none, so its absence (an AttributeError, as getattr's default takes it) is
    // told without an exception thrown through C++; any other failure of the connection
    // counts the same.
    bool connected = false;
    hostkit::ignore_errors([&] {
        py::Ref connect = timer.attr("timeout").attr_or("connect", py::Ref());
        if (!connect) return;
        self.set_attr("anim_timer_conn", connect(step));
        connected = true;
    });
    if (!connected) timer.attr("callback").call("append", step);
    const long long ms = static_cast<long long>(c[1].as_double() * 1000.0);
    timer.call("start", ms, true);
    return py::None();
}

py::Ref animate_text(py::Call& c) {
    const py::Ref& self = c[0];
    const long long limit = name_limit(self);
    py::Ref ring = self.attr("anim_text_to_draw");
    const long long length = ring.len();
    if (length - 9 <= limit) return py::None();

    py::Ref widget = self.item("anim").attr("instance");
    widget.call("show");
    if (!self.attr("vrti").truthy()) {
        widget.call("hide");
        return py::None();
    }
    py::Ref index = self.attr("anim_index");
    py::Ref rotated = ring.slice(index) + ring.slice(nullptr, index);
    self.item("anim").call("setText", rotated);
    long long next = index.as_long() + 1;
    if (next >= length) next = 0;
    self.set_attr("anim_index", py::integer(next));
    self.attr("anim_timer").call("start", kStepMs, true);
    return py::None();
}

}  // namespace fm::browser
