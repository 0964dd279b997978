"""The remote's keys sent through the key maps: each context gets the action that the key maps
to there, in the host family's names, and the first bound map that takes it consumes the key."""
import pytest

import standin
from standin import keymaps


@pytest.mark.parametrize("family,context,key,action", [
    ("pli", "OkCancelActions", "exit", "cancel"),
    ("pli", "WizardActions", "exit", "back"),
    ("pli", "ListboxActions", "up", "moveUp"),
    ("pli", "ListboxActions", "channeldown", "pageDown"),
    ("pli", "EPGSelectActions", "channeldown", "prevBouquet"),
    ("atv", "MsgBoxActions", "ok", "select"),       # ATV's box has no "ok"
    ("pli", "WizardActions", "info", None),         # only ATV's WizardActions has info
    ("atv", "WizardActions", "info", "info"),
    ("pli", "ColorActions", "exit", None),
    ("pli", "NumberActions", "7", "7"),
    ("pli", "PluginOwnActions", "exit", "exit"),    # a plug-in's keymap.xml: the key's own name
    ("pli", "PluginOwnActions", "ok", None),
])
def test_the_action_a_key_sends_in_a_context(host, family, context, key, action):
    standin.set_family(family)
    keymaps.add_context("PluginOwnActions", ["exit"])
    assert keymaps.key_action(context, key) == action


def test_exit_closes_a_screen_that_takes_only_back(host):
    from Components.ActionMap import ActionMap
    from Screens.Screen import Screen

    class Viewer(Screen):
        skin = """<screen position="0,0" size="400,300" />"""

        def __init__(self, session):
            Screen.__init__(self, session)
            self["own"] = ActionMap(["OkCancelActions"], {"ok": lambda: None}, -1)
            self["actions"] = ActionMap(["WizardActions"], {"back": self.close}, -1)

    viewer = host.session.open(Viewer)
    standin.run_pending()
    assert standin.press("cancel") is False
    assert keymaps.press_key("exit") == "back"
    standin.run_pending()
    assert host.session.current_dialog is not viewer
