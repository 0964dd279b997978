// ZELimdbMain: the module's own single-service programme guide. It lists the events of one
// service, searches the selected event's cleaned title on OK, a typed title on green, opens the
// favourites on yellow, and brackets the life of the temporary picture folder.
#include "guide.h"
#include "search/search.h"

namespace imdb {

namespace {

using py::Call;
using py::Ref;
using py::kw;

using hostkit::ignore_errors;

void start_popup(const Call& c, const Ref& self, int msec, const char* title, const char* message) {
    hostkit::notice(popup_of(self), msec, tr(c, title), tr(c, message));
}

// __init__(self, session, service)
Ref init(Call& c) {
    const Ref& self = c[0];
    const Ref& session = c[1];
    const Ref& service = c[2];
    self.set_attr("session", session);
    c.global("Screen").call("__init__", self, session);
    self.set_attr("skinName", py::str("ZELimdbMain"));

    Ref Label = c.global("Label");
    for (const char* key : {"description", "Favorites", "subTitle", "ManualSearch"}) self.set_item(key, Label(""));

    self.set_item("Event", c.global("Event")());
    self.set_attr("type", c.global("EPG_TYPE_SINGLE"));
    self.set_item("Service", c.global("ServiceEvent")());
    self.set_attr("currentService", c.global("ServiceReference")(service));

    self.set_item("list", c.global("EPGList")(kw("type", c.global("EPG_TYPE_SINGLE")),
                                              kw("selChangedCB", self.attr("onSelectionChanged")),
                                              kw("timer", session.attr("nav").attr("RecordTimer"))));

    self.set_item("myActionMap", hostkit::action_map(c, self, {"SetupActions", "ColorActions", "MenuActions"},
                                                     {{"ok", "pokreniPretraguEPGTitla"},
                                                      {"cancel", "cancel"},
                                                      {"yellow", "openFavorites"},
                                                      {"green", "searchIMDB"}},
                                                     -1));

    make_popup(c, self, session);
    self.attr("onLayoutFinish").call("append", self.attr("LayoutFinished"));
    Ref timer = c.global("eTimer")();
    self.set_attr("timer", timer);
    timer.attr("callback").call("append", self.attr("DajText"));
    return py::None();
}

Ref LayoutFinished(Call& c) {
    const Ref& self = c[0];
    c.global("createTempdir")();
    // Product name and version line are shown as they are.
    self.call("setTitle", "IMDb-ZEL - " + c.global("version"));
    self.item("description").call("setText", tr(c, "Choose an event and press OK"));
    self.item("Favorites").call("setText", tr(c, "Favorites"));
    self.item("subTitle").call("setText", tr(c, "Single EPG Search"));
    self.item("ManualSearch").call("setText", tr(c, "Manual Search IMDb"));
    self.call("KreirajEPGlist");
    return py::None();
}

Ref KreirajEPGlist(Call& c) {
    const Ref& self = c[0];
    Ref list = self.item("list");
    Ref current = self.attr("currentService");
    list.call("recalcEntrySize");
    self.item("Service").call("newService", current.attr("ref"));
    self.attr("instance").call("setTitle", "IMDB selection - " + current.call("getServiceName"));
    list.call("fillSingleEPG", current);
    return py::None();
}

Ref onSelectionChanged(Call& c) {
    const Ref& self = c[0];
    Ref cur = self.item("list").call("getCurrent");
    self.item("Event").call("newEvent", cur.item(0));
    return py::None();
}

// OK: the pop-up first, the search itself once it is drawn, from the timer.
Ref pokreniPretraguEPGTitla(Call& c) {
    const Ref& self = c[0];
    start_popup(c, self, kShortNoticeMs, "Searching for IMDb title", "Wait...");
    hostkit::start_after_paint(self.attr("timer"));
    return py::None();
}

Ref DajText(Call& c) {
    const Ref& self = c[0];
    Ref cur = self.item("list").call("getCurrent");
    // A row without an event (or a name that cleans to nothing) quietly leads to nothing.
    ignore_errors([&] {
        Ref name = cur.item(0).call("getEventName");
        Ref holder = c.global("tuplesubstrings");
        holder.set_attr("value", name.call("strip"));
        holder.set_attr("value", clean_title(holder.attr("value")));
        if (holder.attr("value") != "")
            self.attr("session").call("openWithCallback", self.attr("fake"), c.global("ZELimdbConfirmMovie"));
    });
    return py::None();
}

Ref fake(Call&) { return py::None(); }

// Green: the keyboard, prefilled with the selected event's name exactly as the event gives it.
Ref searchIMDB(Call& c) {
    const Ref& self = c[0];
    Ref name = py::str("");
    ignore_errors([&] { name = self.item("list").call("getCurrent").item(0).call("getEventName"); });
    hostkit::open_keyboard(c, self, "searchReturn", join({tr(c, "IMDB Title Search"), py::str(":")}), name);
    return py::None();
}

Ref openFavorites(Call& c) {
    const Ref& self = c[0];
    if (c.global("fileExists")(c.global("FAVORITESfile")).truthy())
        self.attr("session").call("open", c.global("ZELimdbFavorites"));
    else
        start_popup(c, self, 2000, "Favorites", "No Favorites yet");
    return py::None();
}

// Exit: the picture folder goes first; a folder that cannot be removed is left as it is and
// never keeps the screen open.
Ref cancel(Call& c) {
    try {
        c.global("obrisiTMP")();
    } catch (const py::Error& e) {
        if (!hostkit::is_ordinary(e)) throw;
        console({py::str(" - cannot remove the picture folder: "), hostkit::error_text(e)});
    }
    c[0].call("close", py::None());
    return py::None();
}

const hostkit::MethodRow kMethods[] = {
    {"__init__", "self, session, service", init},
    {"LayoutFinished", "self", LayoutFinished},
    {"KreirajEPGlist", "self", KreirajEPGlist},
    {"onSelectionChanged", "self", onSelectionChanged},
    {"pokreniPretraguEPGTitla", "self", pokreniPretraguEPGTitla},
    {"DajText", "self", DajText},
    {"fake", "self", fake},
    {"searchIMDB", "self", searchIMDB},
    {"searchReturn", "self, name", search_typed_title},
    {"openFavorites", "self", openFavorites},
    {"cancel", "self", cancel},
};

}  // namespace

void add_guide_screen_methods(py::ClassBuilder& cls) { hostkit::add_methods(cls, kMethods); }

}  // namespace imdb
