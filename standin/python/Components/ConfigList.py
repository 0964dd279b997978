from Components.ActionMap import NumberActionMap
from Components.MenuList import MenuList
from Components.config import KEY_LEFT, KEY_RIGHT, KEY_OK, configfile


class ConfigList(MenuList):
    def __init__(self, list, session=None):
        MenuList.__init__(self, list, enableWrapAround=False)
        self.session = session

    def handleKey(self, key):
        cur = self.getCurrent()
        if cur and len(cur) > 1:
            cur[1].handleKey(key)

    def getCurrentIndex(self):
        return self.getSelectionIndex()


class ConfigListScreen:
    """Mixin of settings screens: self["config"] a ConfigList; left/right change the current
    entry; keySave saves every entry and closes, keyCancel cancels them and closes."""

    def __init__(self, list, session=None, on_change=None):
        self["config_actions"] = NumberActionMap(["SetupActions"], {
            "left": self.keyLeft,
            "right": self.keyRight,
        }, -2)
        self["config"] = ConfigList(list, session=session)
        self.onChangedEntry = []
        if on_change is not None:
            self.onChangedEntry.append(on_change)

    def getCurrentEntry(self):
        cur = self["config"].getCurrent()
        return cur and cur[0] or ""

    def getCurrentValue(self):
        cur = self["config"].getCurrent()
        return cur and len(cur) > 1 and str(cur[1].getText()) or ""

    def keyLeft(self):
        self["config"].handleKey(KEY_LEFT)
        self.changedEntry()

    def keyRight(self):
        self["config"].handleKey(KEY_RIGHT)
        self.changedEntry()

    def keyOK(self):
        self["config"].handleKey(KEY_OK)

    def changedEntry(self):
        for x in self.onChangedEntry:
            x()

    def saveAll(self):
        for x in self["config"].list:
            if len(x) > 1:
                x[1].save()
        configfile.save()

    def keySave(self):
        self.saveAll()
        self.close()

    def cancelConfirm(self, result):
        if not result:
            return
        for x in self["config"].list:
            if len(x) > 1:
                x[1].cancel()
        self.close()

    def keyCancel(self):
        self.cancelConfirm(True)

    def closeMenuList(self, recursive=False):
        self.keyCancel()
