"""A shown list widget answers the remote's list keys (ListboxActions) itself, after every key
map of the screens: the stand-in's menu lists, list sources through their Listbox renderer and
the guide list; and the modules' screens whose own maps leave those keys to the list (the text
viewer's lines, the title-search results, the favourites, the settings list) moved by keys."""
import pytest

from support.file_manager import main_module, settings

LIST_LAYOUT = """<screen position="0,0" size="1200,700" flags="wfNoBorder">
    <widget name="rows" position="0,0" size="600,200" itemHeight="50" />
    <widget source="films" render="Listbox" position="600,0" size="600,200">
        <convert type="TemplatedMultiContent">{"template": [], "itemHeight": 100}</convert>
    </widget>
</screen>"""


@pytest.fixture
def lists(host):
    """A screen with a menu list of ten rows (four a page) and a list source of three, whose own
    map answers only ok and "up"; `changes` counts the source's selection changes."""
    from Components.ActionMap import ActionMap
    from Components.MenuList import MenuList
    from Components.Sources.List import List
    from Screens.Screen import Screen

    class Lists(Screen):
        skin = LIST_LAYOUT
        changes = []

        def __init__(self, session, own_up=False):
            Screen.__init__(self, session)
            self["rows"] = MenuList(["row %d" % k for k in range(10)])
            self["films"] = List([("A",), ("B",), ("C",)])
            self["films"].onSelectionChanged.append(lambda: self.changes.append(self["films"].index))
            actions = {"ok": lambda: None}
            if own_up:
                actions["up"] = lambda: None
            self["actions"] = ActionMap(["OkCancelActions", "DirectionActions"], actions, -1)

    return Lists


@pytest.mark.parametrize("keys, index", [
    (["down", "down"], 2),
    (["moveDown"], 1),
    (["up"], 9),                       # a menu list wraps round, as it was set up
    (["pageDown"], 4),                 # a page of 200 / 50 rows
    (["pageDown", "pageDown", "pageDown", "pageUp"], 5),
    (["moveEnd", "moveUp"], 8),
    (["down", "down", "moveTop"], 0),
])
def test_the_keys_no_map_handles_move_the_list(host, lists, keys, index):
    screen = host.open(lists)
    for renderer in screen.renderer:
        renderer.instance.hide()       # the menu list is the one shown list
    assert host.keys(*keys) == [True] * len(keys)
    assert screen["rows"].getSelectionIndex() == index and screen["films"].index == 0


def test_the_screens_own_map_comes_first_and_only_shown_lists_on_the_top_screen_move(host, lists):
    screen = host.open(lists, own_up=True)
    screen["rows"].moveToIndex(3)
    for renderer in screen.renderer:
        renderer.instance.hide()
    assert host.press("up") and screen["rows"].getSelectionIndex() == 3     # the screen's own "up"
    screen["rows"].hide()
    assert not host.press("down") and screen["rows"].getSelectionIndex() == 3
    screen["rows"].show()
    # A screen opened over it hides it: its list takes no keys, and the new one's lists do.
    above = host.open(lists)
    for renderer in above.renderer:
        renderer.instance.hide()
    host.keys("down")
    assert screen["rows"].getSelectionIndex() == 3 and above["rows"].getSelectionIndex() == 1


def test_a_list_source_moves_through_its_listbox_renderer(host, lists):
    screen = host.open(lists)
    screen["rows"].hide()
    lists.changes = []
    host.keys("down", "down", "down", "up")
    # No wrap for a source made without it; the page is the template's item height.
    assert screen["films"].index == 1 and screen["films"].current == ("B",)
    assert lists.changes == [1, 2, 1]
    [renderer] = screen.renderer
    assert renderer.instance.page_size() == 2


def test_the_guide_list_moves_its_events(host):
    from Components.EpgList import EPGList
    from Screens.Screen import Screen
    from ServiceReference import ServiceReference
    from enigma import eEPGCache, eServiceEvent, eServiceReference

    class Guide(Screen):
        skin = '<screen position="0,0" size="800,600"><widget name="list" position="0,0" size="800,500" /></screen>'

        def __init__(self, session):
            Screen.__init__(self, session)
            self.seen = []
            self["list"] = EPGList(selChangedCB=lambda: self.seen.append(self["list"].getCurrentIndex()))

    ref = eServiceReference("1:0:19:1:1:1:C00000:0:0:0:")
    eEPGCache.getInstance().setEvents(ref, [eServiceEvent(n, eventId=k) for k, n in enumerate("abc", 1)])
    screen = host.open(Guide)
    screen["list"].fillSingleEPG(ServiceReference(ref))
    host.keys("down", "down", "down")
    assert screen["list"].getCurrent()[0].getEventName() == "c" and screen.seen == [0, 1, 2]


# ------------------------------------------------------------------ the modules' screens by keys


def test_text_viewer_edits_the_line_the_keys_moved_to(host, tmp_path):
    from Screens.VirtualKeyBoard import VirtualKeyBoard
    path = tmp_path / "notes.txt"
    path.write_text("one\ntwo\nthree\n")
    viewer = host.open(main_module().ZELPreviewTextFile, str(path))
    host.keys("down", "down", "green")
    keyboard = host.current
    assert isinstance(keyboard, VirtualKeyBoard) and keyboard.getText() == "three"
    keyboard.setText("THREE")
    host.keys("ok", "up", "red")
    assert viewer.list == ["one\n", "THREE\n"]


@pytest.fixture
def opened_details(host, monkeypatch):
    """The movie module with the details screen replaced by a recorder of what it is opened
    with (the film's title first)."""
    import Plugins.Extensions.IMDbZEL.plugin as plugin
    from Screens.Screen import Screen

    class Details(Screen):
        skin = '<screen name="ZELimdbMoiveInfo"/>'
        titles = []

        def __init__(self, session, *values):
            Screen.__init__(self, session)
            Details.titles.append(values[0])

    monkeypatch.setattr(plugin, "ZELimdbMoiveInfo", Details)
    return plugin, Details


def test_title_search_results_open_the_film_the_keys_moved_to(host, opened_details):
    from standin import demo_web
    plugin, details = opened_details
    web = demo_web.start()
    try:
        web.point(plugin)
        plugin.tuplesubstrings.value = "no such title"      # the demo answers all three films
        results = host.open(plugin.ZELimdbConfirmMovie)
        assert len(results.imdbList) == 3
        host.keys("down", "down", "up", "ok")
        host.run_until(lambda: details.titles, timeout=10)
    finally:
        web.stop()
        plugin.tuplesubstrings.value = ""
    assert details.titles == ["The Quiet Relay"]


def test_favourites_remove_the_entry_the_keys_moved_to(host, opened_details, tmp_path, monkeypatch):
    plugin, _ = opened_details
    path = tmp_path / "zelimbdfav.cfg"
    path.write_text("Alpha (2001)=tt1\nBeta (2002)=tt2\nGamma (2003)=tt3\n")
    monkeypatch.setattr(plugin, "FAVORITESfile", str(path))
    host.open(plugin.ZELimdbFavorites)
    host.keys("moveEnd", "up", "green")
    assert path.read_text() == "Alpha (2001)=tt1\nGamma (2003)=tt3\n"


def test_settings_list_changes_the_setting_the_keys_moved_to(host):
    from Plugins.SystemPlugins.FileManagerZEL.settings import ZELconfig
    s = settings()
    before = (s.truncatePath.value, s.savePositonOnList.value)
    screen = host.open(ZELconfig)
    host.keys("down", "right")
    assert screen.getCurrentEntry() == "Save position on list"
    assert (s.truncatePath.value, s.savePositonOnList.value) == (before[0], not before[1])
