"""The network browser's mount editor (OpenPLi-style signature). A stand-in screen: it records
what it was opened with; green saves (closes with True), cancel closes with False."""
from Components.ActionMap import ActionMap
from Components.Label import Label
from Screens.Screen import Screen

opened = []   # (plugin_path, mountinfo) of every editor made (for tests)


class AutoMountEdit(Screen):
    skin = """<screen name="AutoMountEdit" position="center,center" size="900,500" title="Mounts editor">
        <widget name="info" position="20,20" size="860,60" font="Regular;28" />
    </screen>"""

    def __init__(self, session, plugin_path, mountinfo=None):
        Screen.__init__(self, session)
        self.skin_path = plugin_path
        self.mountinfo = mountinfo
        opened.append((plugin_path, mountinfo))
        self["info"] = Label(_("Mount editor"))
        self["actions"] = ActionMap(["OkCancelActions", "ColorActions"], {
            "cancel": lambda: self.close(False),
            "green": lambda: self.close(True),
        }, -2)
