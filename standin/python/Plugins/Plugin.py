"""The host's plug-in descriptor. The two families differ in two ways that plug-ins must not
rely on (standin_use_family switches the stand-in's class between them):

- PLi: WHERE_* numbered from 0; the function is kept in `fnc`;
- ATV: WHERE_* numbered from 1 (and more of them); the function is kept in `function` (there is
  no `fnc`), and the constructor also takes `closeMode`.

Both constructors take the function as the keyword `fnc`.
"""
from standin.state import state as _state

_WHERE_NAMES = (
    "EXTENSIONSMENU", "MAINMENU", "PLUGINMENU", "MOVIELIST", "MENU", "AUTOSTART", "WIZARD",
    "SESSIONSTART", "TELETEXT", "FILESCAN", "NETWORKSETUP", "EVENTINFO", "NETWORKCONFIG_READ",
    "AUDIOMENU", "SOFTWAREMANAGER", "CHANNEL_CONTEXT_MENU",
)
_PLI_WHERE = dict(zip(_WHERE_NAMES, range(0, 16)), INFOBAR_SCREEN=16, SECONDINFOBAR_SCREEN=17)
_ATV_WHERE = dict(zip(_WHERE_NAMES, range(1, 17)), NETWORKMOUNTS=17, VIXMENU=18, RECORDTIMER=19,
                  SATCONFIGCHANGED=20, SERVICESCAN=21, EXTENSIONSINGLE=22, PLAYSERVICE=23,
                  INFOBARLOADED=24, BUTTONSETUP=25, SKINCHANGE=26)


class PluginDescriptor:
    """PLi descriptor by default: WHERE_* numbers from 0, the function in `fnc`."""

    def _setup(self, name, where, description, icon, wakeupfnc, needsRestart, internal, weight):
        self.name = name
        self.internal = internal
        self.needsRestart = needsRestart
        self.path = None
        if where is None:
            where = []
        self.where = where if isinstance(where, list) else [where]
        self.description = description
        self._icon = icon
        self.wakeupfnc = wakeupfnc
        self.weight = weight

    def _pli_init(self, name="Plugin", where=[], description="", icon=None, fnc=None, wakeupfnc=None,
                  needsRestart=None, internal=False, weight=0):
        PluginDescriptor._setup(self, name, where, description, icon, wakeupfnc, needsRestart, internal, weight)
        self.fnc = fnc

    def _atv_init(self, name="Plugin", where=None, description="", icon=None, fnc=None, wakeupfnc=None,
                  needsRestart=None, internal=False, weight=0, closeMode=0):
        PluginDescriptor._setup(self, name, where, description, icon, wakeupfnc, needsRestart, internal, weight)
        self.function = fnc
        self.closeMode = closeMode

    def _function(self):
        # The attribute the family keeps the function in.
        return getattr(self, "function" if "function" in self.__dict__ else "fnc", None)

    @property
    def icon(self):
        return self._icon

    def __call__(self, *args, **kwargs):
        fn = self._function()
        if callable(fn):
            return fn(*args, **kwargs)
        print("[PluginDescriptor] you have found a plugin without a function")
        return None

    def getWakeupTime(self):
        return self.wakeupfnc and self.wakeupfnc() or -1

    def updateIcon(self, path):
        self.path = path

    def __eq__(self, other):
        return isinstance(other, PluginDescriptor) and self._function() == other._function()

    def __ne__(self, other):
        return not self.__eq__(other)

    __hash__ = object.__hash__


def standin_use_family(family):
    """Gives PluginDescriptor the constructor and WHERE_* numbers of `family` ("pli" or "atv")."""
    atv = family == "atv"
    for name in set(_PLI_WHERE) | set(_ATV_WHERE):
        if hasattr(PluginDescriptor, "WHERE_" + name):
            delattr(PluginDescriptor, "WHERE_" + name)
    for name, number in (_ATV_WHERE if atv else _PLI_WHERE).items():
        setattr(PluginDescriptor, "WHERE_" + name, number)
    PluginDescriptor.__init__ = PluginDescriptor.__dict__["_atv_init" if atv else "_pli_init"]
    for name, value in (("DO_CLOSE", 1), ("DO_CLOSE_RECURSIVE", 2), ("REASON_START", 0), ("REASON_STOP", 1)):
        if atv:
            setattr(PluginDescriptor, name, value)
        elif name in PluginDescriptor.__dict__:
            delattr(PluginDescriptor, name)


standin_use_family(_state.family)
