"""The host's configuration tree (PLi family), with the settings file of the stand-in.

The settings file is standin.settings_file() (env STANDIN_SETTINGS, else a file in the stand-in's
temporary folder), read at import like /etc/enigma2/settings. element.save() stores the value in
the tree; configfile.save() writes the tree to the file (the host does it at shutdown)."""
import os

from standin.state import state as _state


class ConfigElement:
    def __init__(self):
        self.extra_args = {}
        self.saved_value = None
        self.save_forced = False
        self.last_value = None
        self.save_disabled = False
        self.__notifiers = []
        self.__notifiers_final = []
        self.enabled = True
        self.callNotifiersOnSaveAndCancel = False

    def getNotifiers(self):
        return [fn for fn in self.__notifiers]

    notifiers = property(getNotifiers)

    def setValue(self, value):
        old = getattr(self, "_value", object())
        self._value = value
        if old != value:
            self.changed()

    def getValue(self):
        return self._value

    value = property(lambda self: self.getValue(), lambda self, v: self.setValue(v))

    def fromstring(self, value):
        return value

    def tostring(self, value):
        return str(value)

    def load(self):
        sv = self.saved_value
        if sv is None:
            self.value = self.default
        else:
            self.value = self.fromstring(sv)

    def save(self):
        if self.save_disabled or (self.value == self.default and not self.save_forced):
            self.saved_value = None
        else:
            self.saved_value = self.tostring(self.value)
        if self.callNotifiersOnSaveAndCancel:
            self.changed()
        self.changedFinal()

    def cancel(self):
        self.load()
        if self.callNotifiersOnSaveAndCancel:
            self.changed()

    def isChanged(self):
        sv = self.saved_value
        if sv is None and self.value == self.default:
            return False
        return self.tostring(self.value) != sv

    def changed(self):
        for x in list(self.__notifiers):
            extra = self.extra_args.get(x)
            if extra is not None:
                x(self, extra)
            else:
                x(self)

    def changedFinal(self):
        for x in list(self.__notifiers_final):
            x(self)

    def addNotifier(self, notifier, initial_call=True, immediate_feedback=True, extra_args=None):
        assert callable(notifier), "notifiers must be callable"
        if extra_args is not None:
            self.extra_args[notifier] = extra_args
        if immediate_feedback:
            self.__notifiers.append(notifier)
        else:
            self.__notifiers_final.append(notifier)
        if initial_call:
            if extra_args is not None:
                notifier(self, extra_args)
            else:
                notifier(self)

    def removeNotifier(self, notifier, extra_args=None):
        for lst in (self.__notifiers, self.__notifiers_final):
            if notifier in lst:
                lst.remove(notifier)

    def clearNotifiers(self):
        self.__notifiers = []
        self.__notifiers_final = []

    def disableSave(self):
        self.save_disabled = True

    def getText(self):
        return str(self.value)

    def getMulti(self, selected):
        return ("text", self.getText())

    def handleKey(self, key):
        pass

    def onSelect(self, session):
        pass

    def onDeselect(self, session):
        if self.last_value != self.value:
            self.changedFinal()
            self.last_value = self.value


KEY_LEFT, KEY_RIGHT, KEY_OK, KEY_DELETE, KEY_BACKSPACE, KEY_HOME, KEY_END, KEY_TOGGLEOW, KEY_ASCII, KEY_TIMEOUT = range(10)
KEY_NUMBERS = list(range(12, 12 + 10))
KEY_0, KEY_9 = 12, 21


def getKeyNumber(key):
    assert key in KEY_NUMBERS
    return key - KEY_0


class choicesList:
    LIST_TYPE_LIST, LIST_TYPE_DICT = 1, 2

    def __init__(self, choices, type=None):
        self.choices = choices
        if type is None:
            type = self.LIST_TYPE_DICT if isinstance(choices, dict) else self.LIST_TYPE_LIST
        self.type = type

    def __list__(self):
        if self.type == self.LIST_TYPE_LIST:
            return [x[0] if isinstance(x, tuple) else x for x in self.choices]
        return list(self.choices.keys())

    def __iter__(self):
        return iter(self.__list__())

    def __len__(self):
        return len(self.choices) or 1

    def __getitem__(self, index):
        return self.__list__()[index]

    def index(self, value):
        return self.__list__().index(value)

    def default(self):
        lst = self.__list__()
        return lst[0] if lst else ""

    def description(self, value):
        if self.type == self.LIST_TYPE_LIST:
            for x in self.choices:
                if isinstance(x, tuple):
                    if x[0] == value:
                        return x[1]
                elif x == value:
                    return x
            return ""
        return self.choices.get(value, "")


class ConfigSelection(ConfigElement):
    def __init__(self, choices, default=None, graphic=True):
        if graphic is not True and _state.family == "atv":
            raise TypeError("ConfigSelection() got an unexpected keyword argument 'graphic'")
        ConfigElement.__init__(self)
        self.choices = choicesList(choices)
        if default is None:
            default = self.choices.default()
        self._descr = None
        self.default = self._value = self.last_value = default
        self.graphic = graphic

    def setChoices(self, choices, default=None):
        self.choices = choicesList(choices)
        if default is None:
            default = self.choices.default()
        self.default = default
        if self.value not in self.choices:
            self.value = default

    def setValue(self, value):
        if str(value) in (str(x) for x in self.choices):
            for x in self.choices:
                if str(x) == str(value):
                    value = x
                    break
        else:
            value = self.default
        ConfigElement.setValue(self, value)

    def tostring(self, val):
        return str(val)

    def getIndex(self):
        return self.choices.index(self.value)

    index = property(getIndex)

    def selectNext(self):
        lst = list(self.choices)
        self.value = lst[(lst.index(self.value) + 1) % len(lst)]

    def handleKey(self, key):
        lst = list(self.choices)
        nchoices = len(lst)
        if nchoices <= 1:
            return
        i = lst.index(self.value)
        if key == KEY_LEFT:
            self.value = lst[(i + nchoices - 1) % nchoices]
        elif key == KEY_RIGHT:
            self.value = lst[(i + 1) % nchoices]
        elif key == KEY_HOME:
            self.value = lst[0]
        elif key == KEY_END:
            self.value = lst[nchoices - 1]

    def getText(self):
        return self.choices.description(self.value)

    def getMulti(self, selected):
        return ("text", self.getText())

    @property
    def description(self):
        return {x: self.choices.description(x) for x in self.choices}


class ConfigBoolean(ConfigElement):
    def __init__(self, default=False, descriptions={False: "false", True: "true"}, graphic=True):
        ConfigElement.__init__(self)
        self.descriptions = descriptions
        self.value = self.last_value = self.default = default
        self.graphic = graphic

    def handleKey(self, key):
        if key in (KEY_LEFT, KEY_RIGHT, KEY_OK):
            self.value = not self.value

    def getText(self):
        return _(self.descriptions[self.value])

    def fromstring(self, val):
        return str(val).lower() in ("1", "enable", "on", "true", "yes")

    def tostring(self, value):
        return "True" if value and str(value).lower() in ("1", "enable", "on", "true", "yes") else "False"


class ConfigYesNo(ConfigBoolean):
    def __init__(self, default=False, graphic=True):
        ConfigBoolean.__init__(self, default=default, descriptions={False: "no", True: "yes"}, graphic=graphic)


class ConfigOnOff(ConfigBoolean):
    def __init__(self, default=False, graphic=True):
        ConfigBoolean.__init__(self, default=default, descriptions={False: "off", True: "on"}, graphic=graphic)


class ConfigEnableDisable(ConfigBoolean):
    def __init__(self, default=False, graphic=True):
        ConfigBoolean.__init__(self, default=default, descriptions={False: "disable", True: "enable"}, graphic=graphic)


class ConfigText(ConfigElement):
    def __init__(self, default="", fixed_size=True, visible_width=False):
        ConfigElement.__init__(self)
        self.text = default
        self.fixed_size = fixed_size
        self.visible_width = visible_width
        self.offset = 0
        self.default = self.last_value = default
        self.marked_pos = 0

    def getValue(self):
        return self.text

    def setValue(self, val):
        if val is None:
            val = ""
        old = self.text
        self.text = val
        if old != val:
            self.changed()

    def getText(self):
        return self.text

    def getMulti(self, selected):
        return ("text", self.text)


class ConfigPassword(ConfigText):
    def __init__(self, default="", fixed_size=False, visible_width=False, censor="*"):
        ConfigText.__init__(self, default=default, fixed_size=fixed_size, visible_width=visible_width)
        self.censor_char = censor


class ConfigDirectory(ConfigText):
    """PLi: an empty text reads as None (and None is stored as the empty text)."""

    def __init__(self, default="", visible_width=60):
        ConfigText.__init__(self, default, fixed_size=True, visible_width=visible_width)

    def getValue(self):
        if self.text == "" and _state.family != "atv":
            return None
        return ConfigText.getValue(self)

    def setValue(self, val):
        if val is None:
            val = ""
        ConfigText.setValue(self, val)

    def getMulti(self, selected):
        return ("text", self.text or "<not set>")


class ConfigNumber(ConfigText):
    """Text-based number; value is an int ("" on PLi when the text is empty)."""

    def __init__(self, default=0):
        if _state.family == "atv" and not isinstance(default, int):
            raise TypeError("ConfigNumber default must be an int")
        ConfigText.__init__(self, str(default), fixed_size=False)
        self.default = default

    def getValue(self):
        try:
            return int(self.text)
        except ValueError:
            if self.text == "":
                return ""
            return 0

    def setValue(self, val):
        ConfigText.setValue(self, str(val))

    def isChanged(self):
        sv = self.saved_value
        strv = self.tostring(self.value)
        if sv is None and strv == str(self.default):
            return False
        return strv != sv


class ConfigInteger(ConfigElement):
    """The value is an int kept as a one-item list; assigning .value does not clamp."""

    def __init__(self, default, limits=(0, 9999999999)):
        ConfigElement.__init__(self)
        self.limits = [limits]
        self._value = [default]
        self.default = self.last_value = default

    def getValue(self):
        return self._value[0]

    def setValue(self, val):
        old = self._value[0]
        self._value = [int(val)]
        if old != self._value[0]:
            self.changed()

    def fromstring(self, value):
        return int(value)

    def tostring(self, value):
        return str(value)


class ConfigNothing(ConfigSelection):
    def __init__(self):
        ConfigSelection.__init__(self, choices=[("", "")])


class ConfigSubsectionContent:
    pass


class ConfigSubsection:
    def __init__(self):
        self.__dict__["content"] = ConfigSubsectionContent()
        self.content.items = {}
        self.content.stored_values = {}

    def __setattr__(self, name, value):
        if name == "saved_value":
            return self.setSavedValue(value)
        assert isinstance(value, (ConfigSubsection, ConfigElement, ConfigSubList, ConfigSubDict)), \
            "ConfigSubsections can only store ConfigSubsections, ConfigSubLists, ConfigSubDicts or ConfigElements"
        content = self.content
        content.items[name] = value
        x = content.stored_values.get(name, None)
        if x is not None:
            value.saved_value = x
            value.load()

    def __delattr__(self, name):
        if name in self.content.items:
            del self.content.items[name]
        else:
            raise AttributeError(name)

    def __getattr__(self, name):
        if name in self.content.items:
            return self.content.items[name]
        raise AttributeError(name)

    def getSavedValue(self):
        res = self.content.stored_values
        for (key, val) in self.content.items.items():
            sv = val.saved_value
            if sv is not None:
                res[key] = sv
            elif key in res:
                del res[key]
        return res

    def setSavedValue(self, values):
        values = dict(values)
        self.content.stored_values = values
        for (key, val) in self.content.items.items():
            value = values.get(key, None)
            if value is not None:
                val.saved_value = value

    saved_value = property(getSavedValue, setSavedValue)

    def save(self):
        for x in self.content.items.values():
            x.save()

    def load(self):
        for x in self.content.items.values():
            x.load()

    def cancel(self):
        for x in self.content.items.values():
            x.cancel()

    def dict(self):
        return self.content.items


class ConfigSubList(list):
    def __init__(self):
        list.__init__(self)
        self.stored_values = {}

    def save(self):
        for x in self:
            x.save()

    def load(self):
        for x in self:
            x.load()

    def cancel(self):
        for x in self:
            x.cancel()

    def getSavedValue(self):
        res = {}
        for i, val in enumerate(self):
            sv = val.saved_value
            if sv is not None:
                res[str(i)] = sv
        return res

    def setSavedValue(self, values):
        self.stored_values = dict(values)
        for (key, val) in self.stored_values.items():
            if int(key) < len(self):
                self[int(key)].saved_value = val

    saved_value = property(getSavedValue, setSavedValue)

    def append(self, item):
        i = str(len(self))
        list.append(self, item)
        if i in self.stored_values:
            item.saved_value = self.stored_values[i]
            item.load()

    def dict(self):
        return dict([(str(index), value) for index, value in enumerate(self)])


class ConfigSubDict(dict):
    def __init__(self):
        dict.__init__(self)
        self.stored_values = {}

    def save(self):
        for x in self.values():
            x.save()

    def load(self):
        for x in self.values():
            x.load()

    def cancel(self):
        for x in self.values():
            x.cancel()

    def getSavedValue(self):
        res = {}
        for (key, val) in self.items():
            sv = val.saved_value
            if sv is not None:
                res[str(key)] = sv
        return res

    def setSavedValue(self, values):
        self.stored_values = dict(values)
        for (key, val) in self.items():
            if str(key) in self.stored_values:
                val.saved_value = self.stored_values[str(key)]

    saved_value = property(getSavedValue, setSavedValue)

    def __setitem__(self, key, item):
        dict.__setitem__(self, key, item)
        if str(key) in self.stored_values:
            item.saved_value = self.stored_values[str(key)]
            item.load()

    def dict(self):
        return self


class Config(ConfigSubsection):
    def pickle_this(self, prefix, topickle, result):
        for (key, val) in sorted(topickle.items(), key=lambda x: str(x[0]).lower()):
            name = ".".join((prefix, key))
            if isinstance(val, dict):
                self.pickle_this(name, val, result)
            elif isinstance(val, tuple):
                result += [name, "=", str(val[0]), "\n"]
            else:
                result += [name, "=", str(val), "\n"]

    def pickle(self):
        result = []
        self.pickle_this("config", self.saved_value, result)
        return "".join(result)

    def unpickle(self, lines, base_file=True):
        tree = {}
        configbase = tree.setdefault("config", {})
        for line in lines:
            if not line or line[0] == "#":
                continue
            result = line.split("=", 1)
            if len(result) != 2:
                continue
            (name, val) = result
            val = val.strip()
            names = name.split(".")
            base = configbase
            for n in names[1:-1]:
                base = base.setdefault(n, {})
            base[names[-1]] = val
        if "config" in tree:
            self.setSavedValue(tree["config"])

    def saveToFile(self, filename):
        text = self.pickle()
        try:
            with open(filename + ".writing", "w") as f:
                f.write(text)
                f.flush()
                os.fsync(f.fileno())
            os.rename(filename + ".writing", filename)
        except IOError:
            print("Config: Couldn't write %s" % filename)

    def loadFromFile(self, filename, base_file=True):
        with open(filename, "r") as f:
            self.unpickle(f, base_file)


config = Config()
config.misc = ConfigSubsection()


class ConfigFile:
    def __init__(self):
        import standin
        self.CONFIG_FILE = standin.settings_file()

    def load(self):
        # A missing settings file (a fresh box) is passed over silently, so that a test sees
        # only its module's own console lines; the host prints "unable to load config".
        if not os.path.exists(self.CONFIG_FILE):
            return
        try:
            config.loadFromFile(self.CONFIG_FILE, True)
        except IOError as e:
            print("unable to load config (%s), assuming defaults..." % str(e))

    def save(self):
        config.saveToFile(self.CONFIG_FILE)

    def __resolveValue(self, pickles, cmap):
        key = pickles[0]
        if key in cmap:
            if len(pickles) > 1:
                return self.__resolveValue(pickles[1:], cmap[key].dict())
            return str(cmap[key].value)
        return None

    def getResolvedKey(self, key):
        names = key.split(".")
        if len(names) > 1 and names[0] == "config":
            return self.__resolveValue(names[1:], config.content.items)
        return None


def NoSave(element):
    element.disableSave()
    return element


configfile = ConfigFile()
configfile.load()


def getConfigListEntry(*args):
    assert len(args) > 0, "getConfigListEntry needs a minimum of one argument (descr)"
    return args


def updateConfigElement(element, newelement):
    newelement.value = element.value
    return newelement


# The parts of the tree the host creates before plug-ins load (StartEnigma, UsageConfig,
# AVSwitch), with the values the host screens and plug-ins read.
config.plugins = ConfigSubsection()
config.usage = ConfigSubsection()
config.usage.showScreenPath = ConfigSelection(default="small", choices=[("off", "None"), ("small", "Small"), ("large", "Large")])
config.usage.on_movie_stop = ConfigSelection(default="movielist", choices=["ask", "movielist", "quit", "quitanddelete", "deleteandmovielist", "restart", "continue"])
config.usage.on_movie_eof = ConfigSelection(default="movielist", choices=["ask", "movielist", "quit", "quitanddelete", "pause", "restart", "continue", "loop", "repeatcurrent", "playlist", "playlistquit"])
config.usage.leave_movieplayer_onExit = ConfigSelection(default="popup", choices=["no", "popup", "without popup", "movielist"])
config.usage.last_movie_played = ConfigText()
config.usage.setup_level = ConfigSelection(default="expert", choices=["simple", "intermediate", "expert"])
config.usage.show_eit_nownext = ConfigYesNo(default=True)
config.av = ConfigSubsection()
config.av.aspectratio = ConfigSelection(default="16_9", choices=["4_3_letterbox", "4_3_panscan", "16_9", "16_9_always", "16_10_letterbox", "16_10_panscan", "16_9_letterbox"])
config.osd = ConfigSubsection()
config.osd.language = ConfigText(default="en_EN")
config.misc.epgcache_filename = ConfigText(default="/tmp/epg.dat")
config.network = ConfigSubsection()
