from Components.ActionMap import NumberActionMap
from Components.Label import Label
from Components.MenuList import MenuList
from Screens.Screen import Screen


class ChoiceBox(Screen):
    """PLi ChoiceBox: items (label, value[, ...]); OK or a shortcut key closes with the whole
    tuple, cancel with None; (label, "CALLFUNC", fn, ...) calls fn(item) instead."""
    skin = """<screen name="ChoiceBox" position="center,center" size="900,600" title="Select">
        <widget name="text" position="20,10" size="860,60" font="Regular;28" />
        <widget name="list" position="20,80" size="860,500" itemHeight="40" />
    </screen>"""

    def __init__(self, session, title="", list=[], keys=None, selection=0, skin_name=[], reorderConfig="", windowTitle=None):
        Screen.__init__(self, session)
        if isinstance(skin_name, str):
            skin_name = [skin_name]
        self.skinName = skin_name + ["ChoiceBox"]
        self["text"] = Label(title)
        self.list = []
        self.keys = keys or ["1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "red", "green", "yellow", "blue"]
        self.keymap = {}
        for pos, x in enumerate(list):
            if pos < len(self.keys):
                self.keymap[self.keys[pos]] = x
            self.list.append(x)
        self["list"] = MenuList(self.list, enableWrapAround=True)
        self.selection = selection
        self["actions"] = NumberActionMap(["WizardActions", "InputActions", "ColorActions"], {
            "ok": self.go,
            "back": self.cancel,
            "1": self.keyNumberGlobal, "2": self.keyNumberGlobal, "3": self.keyNumberGlobal,
            "4": self.keyNumberGlobal, "5": self.keyNumberGlobal, "6": self.keyNumberGlobal,
            "7": self.keyNumberGlobal, "8": self.keyNumberGlobal, "9": self.keyNumberGlobal,
            "0": self.keyNumberGlobal,
            "red": self.keyRed, "green": self.keyGreen, "yellow": self.keyYellow, "blue": self.keyBlue,
            "up": self.up, "down": self.down,
        }, -1)
        self.setTitle(windowTitle or _("Select"))
        self.onLayoutFinish.append(self.autoResize)

    def autoResize(self):
        if self.selection:
            self["list"].moveToIndex(self.selection)

    def up(self):
        self["list"].up()

    def down(self):
        self["list"].down()

    def keyNumberGlobal(self, number):
        self.goKey(str(number))

    def go(self):
        cursel = self["list"].getCurrent()
        if cursel is not None:
            self.goEntry(cursel)
        else:
            self.cancel()

    def goEntry(self, entry):
        if entry and len(entry) > 3 and isinstance(entry[1], str) and entry[1] == "CALLFUNC":
            entry[2](entry)
        else:
            self.close(entry)

    def goKey(self, key):
        if key in self.keymap:
            self.goEntry(self.keymap[key])

    def keyRed(self):
        self.goKey("red")

    def keyGreen(self):
        self.goKey("green")

    def keyYellow(self):
        self.goKey("yellow")

    def keyBlue(self):
        self.goKey("blue")

    def cancel(self):
        self.close(None)
