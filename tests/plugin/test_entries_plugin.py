"""The plug-in's entries: the four descriptors, the menu entry and the three launchers."""
import importlib

import pytest

from Plugins.Plugin import PluginDescriptor
from enigma import eEPGCache, eServiceCenter, eServiceEvent, eServiceReference

from support.movie_info import SERVICE
from support.recorders import recorder


@pytest.fixture
def plugin(host, monkeypatch):
    mod = importlib.import_module("Plugins.Extensions.IMDbZEL.plugin")
    for name in ("ZELimdbAutoStart", "ZELimdbMain"):
        monkeypatch.setattr(mod, name, recorder(name))
    yield mod
    eEPGCache.getInstance().clear()


def test_plugins_gives_the_four_descriptors_translated_at_each_call(plugin, monkeypatch):
    monkeypatch.setattr(plugin, "_", lambda text: "<%s>" % text)
    made = []

    class Recording(PluginDescriptor):
        def __init__(self, *args, **kwargs):
            made.append((args, sorted(kwargs), kwargs["where"]))
            PluginDescriptor.__init__(self, *args, **kwargs)

    monkeypatch.setattr(plugin, "PluginDescriptor", Recording)
    first = plugin.Plugins(path="/usr/lib/enigma2/python/Plugins/Extensions/IMDbZEL")
    # Keywords only, no icon; single `where` values for the session start and the menu.
    assert made == [
        ((), ["fnc", "where"], PluginDescriptor.WHERE_SESSIONSTART),
        ((), ["description", "fnc", "name", "where"], [PluginDescriptor.WHERE_EVENTINFO]),
        ((), ["description", "fnc", "name", "where"], [PluginDescriptor.WHERE_MOVIELIST]),
        ((), ["description", "fnc", "name", "where"], PluginDescriptor.WHERE_MENU),
    ]
    rows = [(d.where, d.name, d.description, d.fnc) for d in first]
    assert rows == [
        ([PluginDescriptor.WHERE_SESSIONSTART], "Plugin", "", plugin.autostart),
        ([PluginDescriptor.WHERE_EVENTINFO], "<Search with IMDb-ZEL>...", "<Search with IMDb-ZEL>",
         plugin.eventInfoMenu),
        ([PluginDescriptor.WHERE_MOVIELIST], "<Search with IMDb-ZEL>...",
         "<Search for movie info with IMDb-ZEL>...", plugin.movieInfoMenu),
        ([PluginDescriptor.WHERE_MENU], "IMDb-ZEL", "<Most popular source for movie/TV content>",
         plugin.menuPanel),
    ]
    monkeypatch.setattr(plugin, "_", lambda text: text.upper())
    again = plugin.Plugins()
    assert again is not first and again[1].name == "SEARCH WITH IMDB-ZEL..."
    with pytest.raises(TypeError):
        plugin.Plugins("positional")


@pytest.mark.parametrize("menuid, entries", [("zelmenu", 1), ("", 0), ("mainmenu", 0), ("ZELmenu", 0)])
def test_menu_panel_offers_one_entry_in_the_makers_menu(plugin, menuid, entries):
    got = plugin.menuPanel(menuid, extra=1)
    assert got == [("IMDb-ZEL", plugin.main, "imdbzel", 3)] * entries


def test_menu_entry_through_the_host_opens_the_guide_for_the_playing_service(host, plugin):
    from Components.PluginComponent import plugins
    for descriptor in plugin.Plugins():
        plugins.addPlugin(descriptor)
    (title, target, entry_id, weight), = plugins.getPluginsForMenu("zelmenu")
    ref = eServiceReference(SERVICE)
    host.nav.playService(ref)
    target(host.session, close=None)
    assert plugin.ZELimdbMain.opened == [((ref,), {})]


@pytest.fixture
def descriptor_family():
    """use(family): the stand-in's descriptor class of that family, PLi's again afterwards."""
    import Plugins.Plugin as plugin_module
    yield plugin_module.standin_use_family
    plugin_module.standin_use_family("pli")


@pytest.mark.parametrize("family", ["pli", "atv"])
def test_each_family_reaches_the_entries_the_way_its_host_calls_them(host, plugin, descriptor_family, family):
    """WHERE_* by name (the numbers differ) and the function where the family keeps it (PLi
    `fnc`, ATV `function`); each descriptor called as that family's host calls it."""
    from Components.PluginComponent import plugins
    from ServiceReference import ServiceReference
    descriptor_family(family)
    PD = PluginDescriptor
    assert PD.WHERE_SESSIONSTART == (8 if family == "atv" else 7)
    for descriptor in plugin.Plugins(path="/usr/lib/enigma2/python/Plugins/Extensions/IMDbZEL"):
        plugins.addPlugin(descriptor)
    kept = "function" if family == "atv" else "fnc"
    by_where = {}
    for where in ("WHERE_SESSIONSTART", "WHERE_EVENTINFO", "WHERE_MOVIELIST", "WHERE_MENU"):
        (d,) = plugins.getPlugins(getattr(PD, where))
        assert not hasattr(d, "function" if kept == "fnc" else "fnc")
        by_where[where] = getattr(d, kept)
    assert by_where == {"WHERE_SESSIONSTART": plugin.autostart, "WHERE_EVENTINFO": plugin.eventInfoMenu,
                        "WHERE_MOVIELIST": plugin.movieInfoMenu, "WHERE_MENU": plugin.menuPanel}

    ref = eServiceReference(SERVICE)
    host.nav.playService(ref)
    (title, target, entry_id, weight), = plugins.getPluginsForMenu("zelmenu")
    if family == "atv":
        target(host.session)
    else:
        target(host.session, close=None)
    assert plugin.ZELimdbMain.opened == [((ref,), {})]
    # The event view's call, and the movie list's positional one.
    (event_info,) = plugins.getPlugins(PD.WHERE_EVENTINFO)
    event_info(session=host.session, service=ServiceReference(ref), event=eServiceEvent("Film"), eventName="Film")
    recording = eServiceReference(1, 0, "/media/hdd/movie/film.ts")
    recording.setName("Recorded")
    (movie_list,) = plugins.getPlugins(PD.WHERE_MOVIELIST)
    movie_list(host.session, recording)
    assert plugin.ZELimdbAutoStart.opened == [(("Film",), {}), (("Recorded",), {})]


def test_main_while_nothing_plays_passes_what_the_host_returns(host, plugin):
    assert host.nav.getCurrentlyPlayingServiceReference() is None
    plugin.main(host.session)
    assert plugin.ZELimdbMain.opened == [((None,), {})]


@pytest.mark.parametrize("present, kwargs, opened", [
    # A given name is used unchanged, even when nothing plays.
    (None, {"eventName": "  Mr. Smith (1997) "}, "  Mr. Smith (1997) "),
    # No name: the playing service's present event.
    ("Night Train", {}, "Night Train"),
    ("Night Train", {"eventName": "", "servicelist": object()}, "Night Train"),
    # No present event, or one without a name: nothing opens.
    ("", {}, None),
    (False, {}, None),
])
def test_event_info_menu(host, plugin, present, kwargs, opened):
    if present is not None:
        ref = eServiceReference(SERVICE)
        if present is not False:
            eEPGCache.getInstance().setEvents(ref, [eServiceEvent(present)])
        host.nav.playService(ref)
    plugin.eventInfoMenu(host.session, **kwargs)
    assert plugin.ZELimdbAutoStart.opened == ([((opened,), {})] if opened is not None else [])


def test_event_info_menu_without_a_name_while_nothing_plays_opens_nothing(host, plugin):
    plugin.eventInfoMenu(host.session)
    plugin.eventInfoMenu(session=host.session, eventName=None)
    assert plugin.ZELimdbAutoStart.opened == []


def test_movie_info_menu_searches_the_recordings_name(host, plugin, monkeypatch):
    recording = eServiceReference(1, 0, "/media/hdd/movie/20261230 2015 - ZDF - Film.ts")
    recording.setName(" Der Film (2019) ")
    plugin.movieInfoMenu(host.session, recording)
    assert plugin.ZELimdbAutoStart.opened == [((" Der Film (2019) ",), {})]

    nameless = eServiceReference(1, 0, "")
    plugin.movieInfoMenu(host.session, nameless, extra=True)
    monkeypatch.setattr(eServiceCenter, "info", lambda self, ref: None)
    plugin.movieInfoMenu(host.session, recording)
    assert len(plugin.ZELimdbAutoStart.opened) == 1
