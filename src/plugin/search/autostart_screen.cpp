// ZELimdbAutoStart: searches a name handed over from outside (an event's or a recording's). It
// cleans the name into the search text, announces the term, opens the result screen and closes.
#include "search.h"

namespace imdb {

// "Dr. No (1962), HD" first becomes "Dr No (1962), HD", then "Dr No " with its trailing blank. A
// name that starts with "(" comes out empty, and the result screen then closes without searching.
py::Ref clean_title(const py::Ref& text) {
    py::Ref t = text.call("replace", ".", "");
    for (const char* cut : {"(", " - ", ","}) t = t.call("split", cut).item(0);
    return t;
}

namespace {

py::Ref init(py::Call& c) {
    py::Ref self = c[0], session = c[1], naslov = c[2];
    self.set_attr("session", session);
    c.global("Screen").attr("__init__")(self, session);
    // An empty name, the default, leaves the shared search text untouched, so the result screen
    // uses whatever it already holds.
    if (naslov != "") {
        py::Ref search = c.global("tuplesubstrings");
        search.set_attr("value", naslov.call("strip"));
        search.set_attr("value", clean_title(search.attr("value")));
    }
    make_popup(c, self, session);
    self.attr("onLayoutFinish").call("append", self.attr("LayoutFinished"));
    self.set_attr("timer", c.global("eTimer")());
    self.attr("timer").attr("callback").call("append", self.attr("DajText1"));
    return py::None();
}

py::Ref LayoutFinished(py::Call& c) {
    py::Ref self = c[0];
    py::Ref term = c.global("tuplesubstrings").attr("value");
    py::Ref message = join({term, py::str(" ... "), tr(c, "Wait...")});
    hostkit::notice(popup_of(self), kShortNoticeMs, tr(c, "Searching for IMDb title"), message);
    // The search holds up the interface's thread until it is answered, so it waits for the timer,
    // whose callback is DajText1, and the notice can appear first.
    hostkit::start_after_paint(self.attr("timer"));
    return py::None();
}

py::Ref DajText1(py::Call& c) {
    py::Ref self = c[0];
    // No term is passed: the result screen reads it from tuplesubstrings and, with imdbTT left
    // empty, searches while it is being built.
    self.attr("session").call("open", c.global("ZELimdbConfirmMovie"));
    self.call("close");
    return py::None();
}

const hostkit::MethodRow kMethods[] = {
    {"__init__", "self, session, naslov=''", init},
    {"LayoutFinished", "self", LayoutFinished},
    {"DajText1", "self", DajText1},
};

}  // namespace

void add_autostart_screen_methods(py::ClassBuilder& cls) { hostkit::add_methods(cls, kMethods); }

}  // namespace imdb
