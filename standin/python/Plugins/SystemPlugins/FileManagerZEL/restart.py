"""The plug-in's restart screen: asks to restart the interface; OK restarts it through
TryQuitMainloop(3), cancel closes."""
from Components.ActionMap import ActionMap
from Components.Label import Label
from Screens.Screen import Screen
from Screens.Standby import TryQuitMainloop

from . import _

opened = []


class restartModule(Screen):
    skin = """<screen name="restartModule" position="center,center" size="800,200" title="Restart">
        <widget name="text" position="20,20" size="760,160" font="Regular;30" />
    </screen>"""

    def __init__(self, session):
        Screen.__init__(self, session)
        opened.append(self)
        self["text"] = Label(_("Restart the interface now?"))
        self["actions"] = ActionMap(["OkCancelActions"], {"ok": self.restart, "cancel": self.close}, -2)

    def restart(self):
        self.session.open(TryQuitMainloop, 3)
