// The plug-in's entry points: the descriptors the host's plug-in manager asks for, the menu
// entry of the makers' menu, and the launchers that find a name (or the playing service) and open
// the matching screen.
#include "guide.h"
#include "imdb.h"

namespace imdb {

namespace {

using py::Call;
using py::Ref;
using py::kw;

// a + "..." (added after translation).
Ref with_ellipsis(const Ref& a) { return join({a, py::str("...")}); }

// Plugins(**kwargs): the plug-in's descriptors, translated anew at every call.
Ref Plugins(Call& c) {
    Ref PD = c.global("PluginDescriptor");
    Ref search_name = with_ellipsis(tr(c, "Search with IMDb-ZEL"));
    std::vector<Ref> out;
    out.push_back(PD(kw("where", PD.attr("WHERE_SESSIONSTART")), kw("fnc", c.global("autostart"))));
    out.push_back(PD(kw("name", search_name), kw("description", tr(c, "Search with IMDb-ZEL")),
                     kw("where", py::list({PD.attr("WHERE_EVENTINFO")})), kw("fnc", c.global("eventInfoMenu"))));
    out.push_back(PD(kw("name", search_name),
                     kw("description", with_ellipsis(tr(c, "Search for movie info with IMDb-ZEL"))),
                     kw("where", py::list({PD.attr("WHERE_MOVIELIST")})), kw("fnc", c.global("movieInfoMenu"))));
    out.push_back(PD(kw("name", "IMDb-ZEL"), kw("description", tr(c, "Most popular source for movie/TV content")),
                     kw("where", PD.attr("WHERE_MENU")), kw("fnc", c.global("menuPanel"))));
    return py::list(out);
}

// menuPanel(menuid, **kwargs): one entry in the makers' own menu, none elsewhere.
Ref menuPanel(Call& c) {
    if (c[0] != "zelmenu") return py::list({});
    return py::list({py::tuple({py::str("IMDb-ZEL"), c.global("main"), py::str("imdbzel"), py::integer(3)})});
}

// main(session, **kwargs): the guide screen for the service that is playing.
Ref main(Call& c) {
    const Ref& session = c[0];
    Ref ref = session.attr("nav").call("getCurrentlyPlayingServiceReference");
    session.call("open", c.global("ZELimdbMain"), ref);
    return py::None();
}

// eventInfoMenu(session, eventName="", **kwargs): the given name, else the present event of the
// playing service; nothing opens without a name.
Ref eventInfoMenu(Call& c) {
    const Ref& session = c[0];
    Ref name = py::str("");
    if (is_nonempty_text(c[1])) {
        name = c[1];
    } else {
        Ref service = session.attr("nav").call("getCurrentService");
        if (service.truthy()) {
            Ref info = service.call("info");
            if (info.truthy()) {
                Ref event = info.call("getEvent", 0);
                if (event.truthy()) {
                    Ref event_name = event.call("getEventName");
                    if (event_name.truthy()) name = event_name;
                }
            }
        }
    }
    if (is_nonempty_text(name)) session.call("open", c.global("ZELimdbAutoStart"), name);
    return py::None();
}

// movieInfoMenu(session, service, **kwargs): the recording's name from the service centre.
Ref movieInfoMenu(Call& c) {
    const Ref& session = c[0];
    const Ref& service = c[1];
    Ref info = c.global("eServiceCenter").call("getInstance").call("info", service);
    Ref name = py::str("");
    if (info.truthy()) {
        Ref got = info.call("getName", service);
        if (got.truthy()) name = got;
    }
    if (is_nonempty_text(name)) session.call("open", c.global("ZELimdbAutoStart"), name);
    return py::None();
}

}  // namespace

void define_plugin_entries(const py::Ref& globals) {
    py::ModuleBuilder(globals)
        .def("menuPanel", "menuid, **kwargs", menuPanel)
        .def("Plugins", "**kwargs", Plugins)
        .def("main", "session, **kwargs", main)
        .def("eventInfoMenu", "session, eventName='', **kwargs", eventInfoMenu)
        .def("movieInfoMenu", "session, service, **kwargs", movieInfoMenu);
}

}  // namespace imdb
