class PluginDescriptor:
    """PLi descriptor: WHERE_* numbers from 0, the function in `fnc`."""
    WHERE_EXTENSIONSMENU = 0
    WHERE_MAINMENU = 1
    WHERE_PLUGINMENU = 2
    WHERE_MOVIELIST = 3
    WHERE_MENU = 4
    WHERE_AUTOSTART = 5
    WHERE_WIZARD = 6
    WHERE_SESSIONSTART = 7
    WHERE_TELETEXT = 8
    WHERE_FILESCAN = 9
    WHERE_NETWORKSETUP = 10
    WHERE_EVENTINFO = 11
    WHERE_NETWORKCONFIG_READ = 12
    WHERE_AUDIOMENU = 13
    WHERE_SOFTWAREMANAGER = 14
    WHERE_CHANNEL_CONTEXT_MENU = 15
    WHERE_INFOBAR_SCREEN = 16
    WHERE_SECONDINFOBAR_SCREEN = 17

    def __init__(self, name="Plugin", where=[], description="", icon=None, fnc=None, wakeupfnc=None,
                 needsRestart=None, internal=False, weight=0):
        self.name = name
        self.internal = internal
        self.needsRestart = needsRestart
        self.path = None
        self.where = where if isinstance(where, list) else [where]
        self.description = description
        self._icon = icon
        self.fnc = fnc
        self.wakeupfnc = wakeupfnc
        self.weight = weight

    @property
    def icon(self):
        return self._icon

    def __call__(self, *args, **kwargs):
        if callable(self.fnc):
            return self.fnc(*args, **kwargs)
        print("[PluginDescriptor] you have found a plugin without a function")
        return None

    def getWakeupTime(self):
        return self.wakeupfnc and self.wakeupfnc() or -1

    def updateIcon(self, path):
        self.path = path

    def __eq__(self, other):
        return isinstance(other, PluginDescriptor) and self.fnc == other.fnc

    def __ne__(self, other):
        return not self.__eq__(other)

    __hash__ = object.__hash__
