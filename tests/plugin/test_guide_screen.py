"""The movie-information module's own single-service guide ZELimdbMain: layout, OK (cleaned title
of the selected event), green (typed title), yellow (favourites) and exit."""
import importlib
import textwrap

import pytest

from enigma import eEPGCache, eServiceEvent, eServiceReference

from support.movie_info import SERVICE
from support.recorders import recorder


@pytest.fixture
def plugin(host):
    return importlib.import_module("Plugins.Extensions.IMDbZEL.plugin")


@pytest.fixture
def guide(host, plugin, monkeypatch, tmp_path):
    """open_guide(event names) -> the guide screen for the playing service with those events
    (None stands for a row without an event). Folder functions and the screens it opens are
    recorders; `calls` lists the folder calls."""
    calls = []
    monkeypatch.setattr(plugin, "createTempdir", lambda: calls.append("createTempdir"))
    monkeypatch.setattr(plugin, "obrisiTMP", lambda: calls.append("obrisiTMP"))
    monkeypatch.setattr(plugin, "version", "7.1\n")
    monkeypatch.setattr(plugin, "FAVORITESfile", str(tmp_path / "zelimbdfav.cfg"))
    for name in ("ZELimdbConfirmMovie", "ZELimdbFavorites", "VirtualKeyBoard"):
        monkeypatch.setattr(plugin, name, recorder(name))
    plugin.tuplesubstrings.value = "previous"
    ref = eServiceReference(SERVICE)
    ref.setName("Das Erste HD")

    def open_guide(names):
        events = [None if n is None else eServiceEvent(n, eventId=i + 1) for i, n in enumerate(names)]
        eEPGCache.getInstance().setEvents(ref, events)
        host.nav.playService(ref)
        host.run_pending()
        screen = host.open(plugin.ZELimdbMain, host.nav.getCurrentlyPlayingServiceReference())
        screen.calls = calls
        return screen

    yield open_guide
    eEPGCache.getInstance().clear()


def popups(screen):
    return screen.cacheDialog.shown_messages


def test_layout_fills_titles_labels_and_the_playing_services_events(host, plugin, guide, monkeypatch):
    monkeypatch.setattr(plugin, "_", lambda text: "<%s>" % text)
    screen = guide(["News", "Film"])
    assert screen.calls == ["createTempdir"]
    # The two titles are not translated; the labels are.
    assert screen.getTitle() == "IMDb-ZEL - 7.1\n"
    assert screen.instance.getTitle() == "IMDB selection - Das Erste HD"
    texts = host.texts(screen)
    assert (texts["description"], texts["Favorites"], texts["subTitle"], texts["ManualSearch"]) == (
        "<Choose an event and press OK>", "<Favorites>", "<Single EPG Search>", "<Manual Search IMDb>")
    assert screen.skinName == "ZELimdbMain" and screen.type == plugin.EPG_TYPE_SINGLE
    lst = screen["list"]
    assert lst.recalculated == 1
    assert [e.getEventName() for e in lst.events] == ["News", "Film"]
    assert lst.service.ref == eServiceReference(SERVICE)
    assert screen["Service"].getCurrentService() == eServiceReference(SERVICE)
    # The selection callback gives the selected row's event to the Event source.
    assert screen["Event"].event.getEventName() == "News"
    lst.moveDown()
    assert screen["Event"].event.getEventName() == "Film"
    amap = screen["myActionMap"]
    assert amap.contexts == ["SetupActions", "ColorActions", "MenuActions"] and amap.prio == -1
    assert sorted(amap.actions) == ["cancel", "green", "ok", "yellow"]


@pytest.mark.parametrize("name, search, opens", [
    ("Mr. Smith (1997) - Part 1, HD", "Mr Smith ", True),
    ("  Night Train - The Return ", "Night Train", True),
    ("(Live) Concert", "", False),
    ("  ...  ", "", False),
])
def test_ok_searches_the_cleaned_title_20ms_after_the_popup(host, plugin, guide, name, search, opens):
    screen = guide([name])
    confirm = plugin.ZELimdbConfirmMovie
    assert host.press("ok")
    assert popups(screen) == [(1000, "Searching for IMDb title", "Wait...", "information")]
    host.run_pending()
    assert confirm.opened == [] and plugin.tuplesubstrings.value == "previous"
    host.advance(0.03)
    assert plugin.tuplesubstrings.value == search
    assert confirm.opened == ([((), {})] if opens else [])
    if opens:
        assert host.current is confirm.instances[0]
        assert host.current.callback == screen.fake


def test_ok_on_a_row_without_an_event_only_shows_the_popup(host, plugin, guide):
    screen = guide([None, "Film"])
    assert screen["Event"].history[-1] is None
    host.press("ok")
    host.advance(0.03)
    assert len(popups(screen)) == 1
    assert plugin.ZELimdbConfirmMovie.opened == [] and plugin.tuplesubstrings.value == "previous"
    # An empty guide (no row at all) behaves the same.
    empty = guide([])
    empty.pokreniPretraguEPGTitla()
    host.advance(0.03)
    assert plugin.ZELimdbConfirmMovie.opened == []


@pytest.mark.parametrize("names, prefill", [
    (["  Night Train (2021) "], "  Night Train (2021) "),
    ([None], ""),
    ([], ""),
])
def test_green_opens_the_keyboard_with_the_event_name_unchanged(host, plugin, guide, monkeypatch, names, prefill):
    monkeypatch.setattr(plugin, "_", lambda text: "<%s>" % text)
    screen = guide(names)
    assert host.press("green")
    keyboard = plugin.VirtualKeyBoard
    assert keyboard.opened == [((), {"title": "<IMDB Title Search>:", "text": prefill})]
    assert host.current.callback == screen.searchReturn


@pytest.mark.parametrize("typed, opens", [(None, False), ("", False), ("   ", True), (" Mr. X (2001) ", True)])
def test_typed_title_is_searched_exactly_as_typed(host, plugin, guide, typed, opens):
    guide(["Film"])
    host.press("green")
    host.current.close(typed)
    host.run_pending()
    confirm = plugin.ZELimdbConfirmMovie
    assert plugin.tuplesubstrings.value == (typed if opens else "previous")
    assert confirm.opened == ([((), {})] if opens else [])


def test_yellow_opens_the_favourites_only_when_the_file_exists(host, plugin, guide, tmp_path):
    screen = guide(["Film"])
    favourites = plugin.ZELimdbFavorites
    assert host.press("yellow")
    assert popups(screen) == [(2000, "Favorites", "No Favorites yet", "information")]
    assert favourites.opened == [] and host.current is screen
    (tmp_path / "zelimbdfav.cfg").write_text("")
    host.press("yellow")
    assert favourites.opened == [((), {})] and host.current is favourites.instances[0]
    assert len(popups(screen)) == 1


def test_exit_removes_the_folder_then_closes_with_none(host, plugin, guide):
    screen = guide(["Film"])
    closed = []
    host.session.openWithCallback(lambda *v: closed.append(v), plugin.ZELimdbMain,
                                  host.nav.getCurrentlyPlayingServiceReference())
    host.run_pending()
    top = host.current
    assert top is not screen
    assert host.press("cancel")
    host.run_pending()
    assert screen.calls == ["createTempdir", "createTempdir", "obrisiTMP"]
    assert closed == [(None,)] and host.current is screen


def test_exit_closes_even_when_the_folder_cannot_be_removed(host, plugin, guide, monkeypatch, capsys):
    def refuse():
        raise PermissionError(13, "Permission denied", "/tmp/zelimdb/cover.jpg")
    screen = guide(["Film"])
    monkeypatch.setattr(plugin, "obrisiTMP", refuse)
    assert host.press("cancel")
    host.run_pending()
    assert host.current is None and not screen.__dict__
    lines = [l for l in capsys.readouterr().out.splitlines() if "picture folder" in l]
    assert lines == ["IMDbZEL - cannot remove the picture folder: [Errno 13] Permission denied: "
                     "'/tmp/zelimdb/cover.jpg'"]


def test_the_real_picture_folder_is_made_at_layout_and_gone_after_exit(run_isolated, tmp_path):
    """With the real folder functions, in a private mount namespace (/tmp overlaid)."""
    marker = tmp_path / "marker"
    marker.write_text("")
    code = textwrap.dedent("""
        import os, standin
        from enigma import eServiceReference
        session = standin.reset()
        import Plugins.Extensions.IMDbZEL.plugin as plugin
        import shutil
        shutil.rmtree("/tmp/zelimdb", ignore_errors=True)   # one the machine has, in the overlay only
        assert not os.path.exists("/tmp/zelimdb")
        session.nav.playService(eServiceReference("%s"))
        ref = session.nav.getCurrentlyPlayingServiceReference()
        first = session.open(plugin.ZELimdbMain, ref)
        standin.run_pending()
        print("after layout", os.path.isdir("/tmp/zelimdb"))
        second = session.open(plugin.ZELimdbMain, ref)
        standin.run_pending()
        open("/tmp/zelimdb/cover.jpg", "wb").close()
        standin.press("cancel")
        standin.run_pending()
        print("after exit", os.path.exists("/tmp/zelimdb"), session.current_dialog is first)
    """ % SERVICE)
    # Binding a file below /tmp puts an overlay over /tmp, so the folder is made there only.
    result = run_isolated(code, binds={"/tmp/zelimdb-test-overlay": str(marker)})
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines()[-2:] == ["after layout True", "after exit False True"]
