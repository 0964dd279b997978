// Hooks into the host's event view and programme-guide screens: at session start the host
// constructors are kept and replaced by ones that add the "showTv" key, which searches the
// shown or selected event through the search auto-start screen.
#include "guide.h"
#include "hostkit.h"

#include <string>
#include <vector>

namespace imdb {

namespace {

using py::Call;
using py::Ref;

// The replacements for the guide screen, one per host family, in the order the probe tries
// them; the last one is the plain constructor of hosts that have none of the probed attributes.
struct GuideFamily {
    const char* probe;      // class attribute that marks the family (nullptr: the fallback)
    const char* function;   // module function installed as EPGSelection.__init__
    const char* signature;  // the family's parameters (further arguments pass through)
    size_t params;          // parameters before *args, self included
};
const GuideFamily kGuideFamilies[] = {
    {"setPiPService", "EPGSelectionVTi__init__",
     "self, session, service, zapFunc=None, eventid=None, bouquetChangeCB=None, serviceChangeCB=None, "
     "isEPGBar=None, switchBouquet=None, EPGNumberZap=None, togglePiP=None, *args, **kwargs",
     11},
    {"togglePIG", "EPGSelectionATV__init__",
     "self, session, service=None, zapFunc=None, eventid=None, bouquetChangeCB=None, serviceChangeCB=None, "
     "EPGtype=None, StartBouquet=None, StartRef=None, bouquets=None, *args, **kwargs",
     11},
    {"runPlugin", "EPGSelectionPLI__init__",
     "self, session, service=None, zapFunc=None, eventid=None, bouquetChangeCB=None, serviceChangeCB=None, "
     "parent=None, *args, **kwargs",
     8},
    {nullptr, "EPGSelection__init__",
     "self, session, service, zapFunc=None, eventid=None, bouquetChangeCB=None, serviceChangeCB=None, "
     "*args, **kwargs",
     7},
};
const char* const kEventViewReplacement = "EventViewBase__init__";

// Calls fn(*named, *args, **kwargs): the listed parameters by position, then whatever else the
// caller gave, unchanged.
Ref call_passing_through(const Ref& fn, const Call& c, size_t params) {
    std::vector<Ref> named;
    for (size_t i = 0; i < params; ++i) named.push_back(c[i]);
    return fn(py::star(py::tuple(named)), py::star(c.arg("args")), py::star_star(c.arg("kwargs")));
}

// Runs the kept host constructor, then adds the key map whose "showTv" searches the event.
Ref construct_with_search_key(Call& c, const char* kept_name, size_t params) {
    const Ref& self = c[0];
    call_passing_through(c.global(kept_name), c, params);
    self.set_item("youTubeAction", hostkit::action_map(c, self, {"InfobarActions", "InfobarTeletextActions"},
                                                       {{"showTv", "searchReturn"}}));
    return py::None();
}

bool is_one_of(const Ref& value, const Call& c, const std::vector<const char*>& names) {
    for (const char* name : names) {
        Ref f = c.find_global(name);
        if (f && value.is(f)) return true;
    }
    return false;
}

// Keeps the class's current constructor in `kept_name`, unless it is already one of ours (a
// second session start): a kept replacement would call itself for ever.
void keep_host_constructor(const Call& c, const Ref& cls, const char* kept_name,
                           const std::vector<const char*>& ours) {
    Ref current = cls.attr("__init__");
    if (is_one_of(current, c, ours)) return;
    c.set_global(kept_name, current);
}

Ref autostart(Call& c) {
    Ref view = c.global("EventViewBase");
    keep_host_constructor(c, view, "newEventViewBase__init__", {kEventViewReplacement});
    view.set_attr("__init__", c.global(kEventViewReplacement));
    view.set_attr("searchReturn", c.global("searchReturn"));

    Ref guide = c.global("EPGSelection");
    std::vector<const char*> ours;
    for (const auto& family : kGuideFamilies) ours.push_back(family.function);
    keep_host_constructor(c, guide, "newEPGSelection__init__", ours);
    for (const auto& family : kGuideFamilies) {
        if (family.probe) {
            try {
                guide.attr(family.probe);
            } catch (const py::Error& e) {
                if (e.matches(py::exc::AttributeError)) continue;
                throw;
            }
        }
        guide.set_attr("__init__", c.global(family.function));
        break;
    }
    guide.set_attr("searchReturn", c.global("searchReturn"));
    return py::None();
}

// "showTv" in a patched screen: the event view's own event, or the guide list's selected one.
Ref searchReturn(Call& c) {
    const Ref& self = c[0];
    Ref name = py::str("");
    if (py::isinstance(self, c.global("EventViewBase"))) {
        Ref event = self.attr("event");
        if (!event.is_none()) name = event.call("getEventName");
    } else {
        Ref cur = self.item("list").call("getCurrent");
        if (!cur.is_none()) {
            Ref event = cur.item(0);
            if (!event.is_none()) name = event.call("getEventName");
        }
    }
    // The auto-start screen cleans the name; it gets it exactly as the host gave it.
    if (is_nonempty_text(name)) self.attr("session").call("open", c.global("ZELimdbAutoStart"), name);
    return py::None();
}

}  // namespace

void define_guide_hooks(const py::Ref& globals) {
    py::ModuleBuilder m(globals);
    m.def("autostart", "session, **kwargs", autostart)
        .def("searchReturn", "self", searchReturn)
        .def(kEventViewReplacement, "self, Event, Ref, callback=None, similarEPGCB=None, *args, **kwargs",
             [](Call& c) { return construct_with_search_key(c, "newEventViewBase__init__", 5); });
    // Defined in the module's order: the plain constructor first, then VTi, ATV and PLi.
    const GuideFamily* order[] = {&kGuideFamilies[3], &kGuideFamilies[0], &kGuideFamilies[1], &kGuideFamilies[2]};
    for (const GuideFamily* family : order) {
        size_t params = family->params;
        m.def(family->function, family->signature,
              [params](Call& c) { return construct_with_search_key(c, "newEPGSelection__init__", params); });
    }
}

}  // namespace imdb
