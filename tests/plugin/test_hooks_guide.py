"""Guide hooks: autostart keeps the host's event-view and guide constructors, installs the
replacement that fits the guide's family, and the "showTv" key then searches the shown or
selected event. Each family's screens are built the way that family's host builds them."""
import importlib

import pytest

import Screens.EpgSelection as epg_module
import Screens.EventView as view_module
from Screens.EpgSelection import EPGSelection
from Screens.EventView import EventViewBase, EventViewEPGSelect, EventViewSimple
from Screens.Screen import Screen
from ServiceReference import ServiceReference
from enigma import eEPGCache, eServiceEvent, eServiceReference
from standin.state import state

from support.loopback import LoopbackServer
from support.movie_info import SERVICE
GUIDE_REPLACEMENT = {
    "vti": "EPGSelectionVTi__init__",
    "atv": "EPGSelectionATV__init__",
    "pli": "EPGSelectionPLI__init__",
    "plain": "EPGSelection__init__",
}


MODULE_SCREENS = {}  # the module's own classes that the tests replace


class AutoStart(Screen):
    """Records the names the hooks hand to the search auto-start screen."""
    names = []

    def __init__(self, session, *args, **kwargs):
        Screen.__init__(self, session)
        AutoStart.names.append((args, kwargs))


@pytest.fixture
def plugin(host, monkeypatch):
    mod = importlib.import_module("Plugins.Extensions.IMDbZEL.plugin")
    MODULE_SCREENS.setdefault("ZELimdbAutoStart", mod.ZELimdbAutoStart)
    AutoStart.names = []
    monkeypatch.setattr(mod, "ZELimdbAutoStart", AutoStart)
    yield mod
    # Undo the patching: the host's own classes of the stand-in's family again.
    family = state.family if state.family in epg_module.FAMILIES else "pli"
    view_module.standin_use_family(family)
    epg_module.standin_use_family(family)
    for name in ("newEventViewBase__init__", "newEPGSelection__init__"):
        if hasattr(mod, name):
            delattr(mod, name)
    eEPGCache.getInstance().clear()


def use_family(family):
    view_module.standin_use_family(family)
    epg_module.standin_use_family(family)


@pytest.fixture
def playing(host):
    ref = eServiceReference(SERVICE)
    ref.setName("Das Erste HD")
    eEPGCache.getInstance().setEvents(ref, [eServiceEvent("  Night Train (2021) ", eventId=1),
                                            None, eServiceEvent("", eventId=3)])
    host.nav.playService(ref)
    host.run_pending()
    return ref


def test_autostart_before_and_after(plugin):
    use_family("pli")
    host_view_init, host_guide_init = EventViewBase.__init__, EPGSelection.__init__
    assert not hasattr(plugin, "newEventViewBase__init__") and not hasattr(EPGSelection, "searchReturn")
    assert plugin.autostart(None, reason=0) is None
    assert plugin.newEventViewBase__init__ is host_view_init
    assert plugin.newEPGSelection__init__ is host_guide_init
    assert EventViewBase.__dict__["__init__"] is plugin.EventViewBase__init__
    assert EventViewBase.__dict__["searchReturn"] is plugin.searchReturn
    assert EPGSelection.__dict__["searchReturn"] is plugin.searchReturn


@pytest.mark.parametrize("family, extra_marks, installed", [
    ("vti", [], "vti"),
    ("atv", [], "atv"),
    ("pli", [], "pli"),
    ("plain", [], "plain"),
    ("vti", ["togglePIG"], "vti"),
    ("atv", ["runPlugin"], "atv"),
    ("plain", ["runPlugin", "setPiPService"], "vti"),
])
def test_the_probe_picks_the_guide_family(plugin, family, extra_marks, installed):
    use_family(family)
    for mark in extra_marks:
        setattr(EPGSelection, mark, lambda self, *a: None)  # removed again by use_family
    plugin.autostart(None)
    assert EPGSelection.__dict__["__init__"] is getattr(plugin, GUIDE_REPLACEMENT[installed])


def test_an_inherited_mark_counts_and_other_probe_errors_end_the_hook(plugin):
    use_family("plain")

    class Broken:
        def __get__(self, obj, cls):
            raise RuntimeError("probe failed")

    EPGSelection.togglePIG = Broken()
    with pytest.raises(RuntimeError, match="probe failed"):
        plugin.autostart(None)
    # The steps before the probe stay done; the guide keeps its constructor.
    assert EventViewBase.__dict__["__init__"] is plugin.EventViewBase__init__
    assert EPGSelection.__dict__["__init__"] is EPGSelection.__dict__["_plain_init"]
    del EPGSelection.togglePIG
    # A mark on a base class is found as well (the probe reads inherited attributes).
    Screen.runPlugin = lambda self: None
    try:
        plugin.autostart(None)
    finally:
        del Screen.runPlugin
    assert EPGSelection.__dict__["__init__"] is plugin.EPGSelectionPLI__init__


def open_guide(host, family, ref):
    """Opens the guide the way each family's host opens its single-service guide."""
    if family == "atv":
        # ATV passes the call-backs and the type by name, the start service as StartRef.
        return host.open(EPGSelection, None, zapFunc=None, EPGtype="single", StartRef=ref)
    if family == "vti":
        return host.open(EPGSelection, ref, None, None, None, None, False, False, False, False)
    return host.open(EPGSelection, ref)


@pytest.mark.parametrize("family", ["vti", "atv", "pli", "plain"])
def test_each_family_opens_its_guide_with_the_search_key(host, plugin, playing, family):
    use_family(family)
    plugin.autostart(None)
    screen = open_guide(host, family, playing)
    assert [e and e.getEventName() for e in screen["list"].events] == ["  Night Train (2021) ", None, ""]
    amap = screen["youTubeAction"]
    assert amap.contexts == ["InfobarActions", "InfobarTeletextActions"] and amap.prio == 0
    assert list(amap.actions) == ["showTv"]
    assert host.press("showTv")
    assert AutoStart.names == [(("  Night Train (2021) ",), {})]
    # A row without an event, and an event without a name, open nothing.
    for row in (1, 2):
        screen["list"].moveToIndex(row)
        screen.searchReturn()
    assert len(AutoStart.names) == 1


def test_guide_without_rows_opens_nothing(host, plugin, playing):
    use_family("pli")
    plugin.autostart(None)
    screen = host.open(EPGSelection, eServiceReference("1:0:1:1:1:1:0:0:0:0:"))
    assert screen["list"].getCurrent() == (None, None)
    host.press("showTv")
    assert AutoStart.names == []


def test_omitted_parameters_reach_the_host_as_none(host, plugin):
    use_family("atv")
    plugin.autostart(None)
    screen = EPGSelection(host.session)
    assert screen.host_args == dict.fromkeys(
        ["service", "zapFunc", "eventid", "bouquetChangeCB", "serviceChangeCB", "EPGtype", "StartBouquet",
         "StartRef", "bouquets"])
    assert "youTubeAction" in screen
    with pytest.raises(TypeError):
        EPGSelection()  # too few arguments fail before the host constructor runs


@pytest.mark.parametrize("family, by_position, expected", [
    ("pli", ("z", 5, "b", "s", "the parent"),
     {"zapFunc": "z", "eventid": 5, "bouquetChangeCB": "b", "serviceChangeCB": "s", "parent": "the parent"}),
    ("vti", ("z", 5, "b", "s", True, False, True, "pip"),
     {"zapFunc": "z", "eventid": 5, "bouquetChangeCB": "b", "serviceChangeCB": "s", "isEPGBar": True,
      "switchBouquet": False, "EPGNumberZap": True, "togglePiP": "pip"}),
    ("plain", ("z", 5, "b", "s"), {"zapFunc": "z", "eventid": 5, "bouquetChangeCB": "b", "serviceChangeCB": "s"}),
])
def test_every_parameter_of_the_family_reaches_the_host(host, plugin, playing, family, by_position, expected):
    """Each value the host's own guide is given reaches the host's constructor: none dropped on
    the way through the replacement (PLi's parent among them)."""
    use_family(family)
    plugin.autostart(None)
    screen = EPGSelection(host.session, playing, *by_position)
    assert {k: screen.host_args[k] for k in expected} == expected
    assert screen.host_args["service"] is playing


def test_further_arguments_pass_through_unchanged(host, plugin):
    """A host whose guide takes one parameter more than the hook lists, passed by position or
    by name, still builds its screen, and gets the search key."""
    use_family("plain")
    received = []
    host_init = EPGSelection.__dict__["_plain_init"]

    def wider_init(self, session, service, zapFunc=None, eventid=None, bouquetChangeCB=None,
                   serviceChangeCB=None, parent=None, **more):
        received.append((parent, more))
        host_init(self, session, service, zapFunc, eventid, bouquetChangeCB, serviceChangeCB)

    EPGSelection.__init__ = wider_init
    plugin.autostart(None)
    ref = eServiceReference(SERVICE)
    EPGSelection(host.session, ref, None, None, None, None, "the parent")
    screen = EPGSelection(host.session, ref, serviceChangeCB=len, parent="named", skin="x")
    assert received == [("the parent", {}), ("named", {"skin": "x"})]
    assert screen.host_args["serviceChangeCB"] is len and "youTubeAction" in screen


@pytest.mark.parametrize("family", ["pli", "atv"])
def test_event_views_of_both_families_get_the_search_key(host, plugin, playing, family):
    """PLi's screens pass one value more (parent) to the base, ATV's pass the call-backs by name."""
    use_family(family)
    plugin.autostart(None)
    event = eServiceEvent(" Mr. Smith (1997) ")
    view = host.open(EventViewSimple, event, ServiceReference(playing))
    assert view.event is event and "youTubeAction" in view
    assert view.host_args["callback"] is None and view.host_args["similarEPGCB"] is None
    assert host.press("showTv")
    other = host.open(EventViewEPGSelect, eServiceEvent("Other"), ServiceReference(playing))
    assert "youTubeAction" in other
    host.press("showTv")
    assert AutoStart.names == [((" Mr. Smith (1997) ",), {}), (("Other",), {})]


@pytest.mark.parametrize("event", [None, eServiceEvent("")])
def test_event_view_without_an_event_name_opens_nothing(host, plugin, playing, event):
    use_family("pli")
    plugin.autostart(None)
    view = host.open(EventViewSimple, event, ServiceReference(playing))
    view.searchReturn()
    # An event view never looks at a guide list, even when it has one.
    assert "list" not in view
    assert AutoStart.names == []


def test_a_second_session_start_keeps_the_host_constructors(host, plugin, playing):
    use_family("pli")
    host_view_init, host_guide_init = EventViewBase.__init__, EPGSelection.__init__
    plugin.autostart(None)
    plugin.autostart(None)
    assert plugin.newEventViewBase__init__ is host_view_init
    assert plugin.newEPGSelection__init__ is host_guide_init
    view = host.open(EventViewSimple, eServiceEvent("Film"), ServiceReference(playing))
    guide = host.open(EPGSelection, playing)
    assert "youTubeAction" in view and "youTubeAction" in guide


def test_the_session_start_descriptor_runs_the_hook(host, plugin):
    """Through the host: the descriptors registered, a new session starts the hook."""
    import standin
    from Components.PluginComponent import plugins
    use_family("atv")
    for descriptor in plugin.Plugins(path="/usr/lib/enigma2/python/Plugins/Extensions/IMDbZEL"):
        plugins.addPlugin(descriptor)
    standin.new_session()
    assert EPGSelection.__dict__["__init__"] is plugin.EPGSelectionATV__init__
    assert EventViewBase.__dict__["__init__"] is plugin.EventViewBase__init__


@pytest.fixture
def loopback_search(plugin, monkeypatch):
    """A loopback HTTP server answering the title search with one title; records the bodies."""
    import json

    bodies = []
    answer = json.dumps({"data": {"mainSearch": {"edges": [
        {"node": {"entity": {"id": "tt0000001", "titleText": {"text": "Night Train"},
                             "releaseYear": {"year": 1998}}}}]}}}).encode()

    def search(seen):
        bodies.append(json.loads(seen.body))
        return 200, {"Content-Type": "application/json"}, answer

    server = LoopbackServer()
    server.routes["/"] = search
    monkeypatch.setattr(plugin, "IMDB_GRAPHQL_URL", server.url("/"))
    yield bodies
    server.close()


def test_show_tv_in_the_guide_runs_the_title_search(host, plugin, playing, loopback_search, monkeypatch):
    """The whole road with the module's own screens: the hook's key, the auto-start screen
    cleaning the name, and the result screen listing what the search found."""
    monkeypatch.setattr(plugin, "ZELimdbAutoStart", MODULE_SCREENS["ZELimdbAutoStart"])
    use_family("pli")
    plugin.autostart(None)
    open_guide(host, "pli", playing)
    assert host.press("showTv")
    host.run_until(lambda: type(host.current).__name__ == "ZELimdbConfirmMovie")
    assert plugin.tuplesubstrings.value == "Night Train "
    assert [b["variables"] for b in loopback_search] == [{"q": "Night Train "}]
    assert [row[2] for row in host.current.imdbList] == ["tt0000001"]


def test_a_failing_host_constructor_ends_the_replacement_without_the_key(host, plugin, playing):
    use_family("pli")

    def failing_init(self, *args, **kwargs):
        self["half-built"] = True
        raise ValueError("host constructor failed")

    EPGSelection.__init__ = failing_init
    EventViewBase.__init__ = failing_init
    plugin.autostart(None)
    guide = EPGSelection.__new__(EPGSelection)
    with pytest.raises(ValueError, match="host constructor failed"):
        plugin.EPGSelectionPLI__init__(guide, host.session, playing)
    view = EventViewSimple.__new__(EventViewSimple)
    with pytest.raises(ValueError, match="host constructor failed"):
        plugin.EventViewBase__init__(view, eServiceEvent("Film"), ServiceReference(playing))
    assert guide == view == {"half-built": True}
