"""The plug-in's network-source editor. Stand-in: records what it was opened with."""
from Components.ActionMap import ActionMap
from Components.Label import Label
from Screens.Screen import Screen

from . import _

opened = []   # (newMount, mountName) of every editor made


class AddEditServices(Screen):
    skin = """<screen name="AddEditServices" position="center,center" size="1000,500" title="Network source">
        <widget name="info" position="20,20" size="960,60" font="Regular;28" />
    </screen>"""

    def __init__(self, session, newMount=True, mountName=None):
        Screen.__init__(self, session)
        self.newMount = newMount
        self.mountName = mountName
        opened.append((newMount, mountName))
        self["info"] = Label(_("New source") if newMount else _("Edit source") + " " + str(mountName))
        self["actions"] = ActionMap(["OkCancelActions"], {"cancel": self.close, "ok": self.close}, -2)
