// ZELimdbConfirmMovie: the result screen in which every title search ends. While it is built it
// searches the current search text (or schedules the hand-off of a given IMDb id); OK hands the
// selected title to the details screen, yellow searches a typed term in a further result
// screen, green opens the guide screen for the playing service.
#include "search.h"

namespace imdb {
namespace {

py::Ref init(py::Call& c) {
    py::Ref self = c[0], session = c[1], imdbTT = c[2], naslov = c[3];
    c.global("Screen").attr("__init__")(self, session);
    self.set_attr("skinName", py::str("ZELimdbConfirmMovie"));
    for (const char* key : {"mSearch", "mGotoEPG", "subTitle"}) self.set_item(key, c.global("Label")(""));
    self.set_item("actions", hostkit::action_map(c, self,
                                                 {"SetupActions", "DirectionActions", "ListboxActions",
                                                  "ColorActions", "InputActions"},
                                                 {{"green", "gotoEPGlist"},
                                                  {"yellow", "searchIMDB"},
                                                  {"cancel", "izlaz"},
                                                  {"ok", "Parsiraj"}},
                                                 -1));
    self.set_attr("imdbTT", imdbTT);
    self.set_attr("naslov", naslov);
    self.set_attr("imdbList", py::list({}));
    self.set_item("imdbList", c.global("List")(self.attr("imdbList")));
    self.attr("onLayoutFinish").call("append", self.attr("layoutFinished"));
    self.set_attr("timer", c.global("eTimer")());
    self.attr("timer").attr("callback").call("append", self.attr("ParsirajPodatke"));
    make_popup(c, self, session);

    if (starts_with(imdbTT, "tt")) {
        self.call("Parsiraj");
    } else {
        py::Ref term = c.global("tuplesubstrings").attr("value");
        if (term != "")
            self.call("dohvatiPretragu", term);
        else
            self.call("close");
    }
    return py::None();
}

py::Ref layoutFinished(py::Call& c) {
    py::Ref self = c[0];
    self.call("setTitle", self.attr("naslov"));
    widget(self, "mSearch").call("setText", tr(c, "Manual Search"));
    widget(self, "mGotoEPG").call("setText", tr(c, "Single EPG Search"));
    py::Ref count = py::str(std::to_string(self.attr("imdbList").len()));
    widget(self, "subTitle").call("setText", join({tr(c, "Found"), py::str(": "), count}));
    return py::None();
}

py::Ref searchIMDB(py::Call& c) {
    py::Ref self = c[0];
    hostkit::open_keyboard(c, self, "searchReturn", join({tr(c, "IMDb Title Search"), py::str(":")}),
                           c.global("tuplesubstrings").attr("value"));
    return py::None();
}

py::Ref izlaz(py::Call& c) {
    c[0].call("close");
    return py::None();
}

py::Ref fake(py::Call&) { return py::None(); }

py::Ref Parsiraj(py::Call& c) {
    py::Ref self = c[0];
    hostkit::notice(popup_of(self), 2000, tr(c, "Collecting data"), tr(c, "Please wait a moment..."));
    hostkit::start_after_paint(self.attr("timer"));
    return py::None();
}

// The class's methods live in three files (this one, the title search and the film hand-off);
// the table is here so that the class dictionary keeps one order.
const hostkit::MethodRow kMethods[] = {
    {"__init__", "self, session, imdbTT='', naslov=_('Confirm IMDb title')", init},
    {"dohvatiPretragu", "self, search_query", dohvatiPretragu},
    {"layoutFinished", "self", layoutFinished},
    {"searchIMDB", "self", searchIMDB},
    {"searchReturn", "self, name", search_typed_title},
    {"gotoEPGlist", "self", open_guide_for_playing_service},
    {"izlaz", "self", izlaz},
    {"fake", "self", fake},
    {"Parsiraj", "self", Parsiraj},
    {"ParsirajPodatke", "self", ParsirajPodatke},
};

}  // namespace

py::Ref search_typed_title(py::Call& c) {
    py::Ref self = c[0], name = c[1];
    if (name.is_none() || name == "") return py::None();
    c.global("tuplesubstrings").set_attr("value", name);
    self.attr("session").call("openWithCallback", self.attr("fake"), c.global("ZELimdbConfirmMovie"));
    return py::None();
}

py::Ref open_guide_for_playing_service(py::Call& c) {
    py::Ref session = c[0].attr("session");
    py::Ref ref = session.attr("nav").call("getCurrentlyPlayingServiceReference");
    session.call("open", c.global("ZELimdbMain"), ref);
    return py::None();
}

void add_result_screen_methods(py::ClassBuilder& cls) { hostkit::add_methods(cls, kMethods); }

}  // namespace imdb
