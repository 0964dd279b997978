import skin
from Components.GUIComponent import GUIComponent
from Components.Sources.Source import Source
from Components.Sources.StaticText import StaticText
from enigma import eRCInput, eTimer, eWindow


class CList(list):
    def __getattr__(self, attr):
        def call(*a, **kw):
            for x in self:
                getattr(x, attr)(*a, **kw)
        return call


class Screen(dict):
    """PLi Screen: a dict of components; the session drives execBegin/execEnd/show/hide."""
    NO_SUSPEND, SUSPEND_STOPS, SUSPEND_PAUSES = range(3)
    ALLOW_SUSPEND = NO_SUSPEND
    globalScreen = None

    def __init__(self, session, parent=None, mandatoryWidgets=None):
        dict.__init__(self)
        self.skinName = self.__class__.__name__
        self.session = session
        self.parent = parent
        self.mandatoryWidgets = mandatoryWidgets
        self.onClose = []
        self.onFirstExecBegin = []
        self.onExecBegin = []
        self.onExecEnd = []
        self.onLayoutFinish = []
        self.onContentChanged = []
        self.onShown = []
        self.onShow = []
        self.onHide = []
        self.execing = False
        self.shown = True
        self.already_shown = False
        self.renderer = []
        self.helpList = []
        self.close_on_next_exec = None
        self.stand_alone = False
        self.keyboardMode = None
        self.desktop = None
        self.instance = None
        self.summaries = CList()
        self.screenPath = ""
        self.screenTitle = ""
        self.active_components = []
        self["Title"] = StaticText()
        self["ScreenPath"] = StaticText()

    def saveKeyboardMode(self):
        self.keyboardMode = eRCInput.getInstance().getKeyboardMode()

    def setKeyboardModeAscii(self):
        eRCInput.getInstance().setKeyboardMode(eRCInput.kmAscii)

    def setKeyboardModeNone(self):
        eRCInput.getInstance().setKeyboardMode(eRCInput.kmNone)

    def restoreKeyboardMode(self):
        if self.keyboardMode is not None:
            eRCInput.getInstance().setKeyboardMode(self.keyboardMode)

    def _is_current(self):
        return self.stand_alone or self.session.current_dialog is self

    def execBegin(self):
        self.active_components = []
        if self.close_on_next_exec is not None:
            tmp = self.close_on_next_exec
            self.close_on_next_exec = None
            self.execing = True
            self.close(*tmp)
        else:
            single = self.onFirstExecBegin
            self.onFirstExecBegin = []
            for x in self.onExecBegin + single:
                x()
                if not self._is_current():
                    return
            for val in list(self.values()) + self.renderer:
                val.execBegin()
                if not self._is_current():
                    return
                self.active_components.append(val)
            self.execing = True
            for x in self.onShown:
                x()

    def execEnd(self):
        active_components = self.active_components
        self.active_components = []
        for val in active_components:
            val.execEnd()
        self.execing = False
        for x in self.onExecEnd:
            x()

    def doClose(self):
        self.hide()
        for x in self.onClose:
            x()
        del self.helpList
        for val in self.renderer:
            val.disconnectAll()
        del self.session
        for (name, val) in list(self.items()):
            val.destroy()
            del self[name]
        self.renderer = []
        self.__dict__.clear()

    def close(self, *retval):
        if not self.execing:
            self.close_on_next_exec = retval
        else:
            self.session.close(self, *retval)

    def setFocus(self, o):
        self.instance.setFocus(o.instance)

    def show(self):
        if (self.shown and self.already_shown) or not self.instance:
            return
        self.shown = True
        self.already_shown = True
        self.instance.show()
        for x in self.onShow:
            x()
        for val in list(self.values()) + self.renderer:
            if isinstance(val, (GUIComponent, Source)):
                val.onShow()

    def hide(self):
        if not self.shown or not self.instance:
            return
        self.shown = False
        self.instance.hide()
        for x in self.onHide:
            x()
        for val in list(self.values()) + self.renderer:
            if isinstance(val, (GUIComponent, Source)):
                val.onHide()

    def setTitle(self, title, showPath=True):
        from Components.config import config
        if self.instance:
            self.instance.setTitle(title)
        self.screenTitle = title
        mode = config.usage.showScreenPath.value
        if showPath and mode == "large" and title:
            path = ""
            text = "%s > %s" % (self.screenPath, title) if self.screenPath else title
        elif showPath and mode == "small":
            path = "%s >" % self.screenPath if self.screenPath else ""
            text = title
        else:
            path = ""
            text = title
        self["ScreenPath"].text = path
        self["Title"].text = text

    def getTitle(self):
        return self.screenTitle

    title = property(getTitle, setTitle)

    def getScreenPath(self):
        return self.screenPath

    def setImage(self, image, source=None):
        self.screenImage = image

    def setAnimationMode(self, mode):
        pass

    def setDesktop(self, desktop):
        self.desktop = desktop

    def callLater(self, function):
        self.__callLaterTimer = eTimer()
        self.__callLaterTimer.callback.append(function)
        self.__callLaterTimer.start(0, True)

    def getRelatedScreen(self, name):
        if name == "session":
            return self.session.screen
        elif name == "parent":
            return self.parent
        elif name == "global":
            return self.globalScreen
        return None

    def createSummary(self):
        return None

    def addSummary(self, summary):
        self.summaries.append(summary)

    def removeSummary(self, summary):
        if summary in self.summaries:
            self.summaries.remove(summary)

    def applySkin(self):
        z = 0
        skin_title = None
        attrs = getattr(self, "skinAttributes", None) or []
        for (key, value) in attrs:
            if key == "zPosition":
                z = int(value)
            elif key == "title":
                skin_title = value
        self.instance = eWindow(self.desktop, z)
        geometry = [(k, v) for (k, v) in attrs if k in ("position", "size")]
        skin.applyAllAttributes(self.instance, self.desktop, geometry, self)
        title = self.screenTitle or (_(skin_title) if skin_title else "")
        if title:
            self.setTitle(title)
        self.createGUIScreen(self.instance, self.desktop)

    def createGUIScreen(self, parent, desktop, updateonly=False):
        for val in self.renderer:
            if isinstance(val, skin.SourceRenderer):
                val.GUIcreate(parent)
                val.applySkin(desktop, self)
        for key in list(self.keys()):
            val = self[key]
            if isinstance(val, GUIComponent):
                if not updateonly:
                    val.GUIcreate(parent)
                    skin.apply_default_geometry(val.instance)
                if not val.applySkin(desktop, self):
                    print("[Screen] warning, skin is missing element", key, "in", self.__class__.__name__)
        for f in self.onLayoutFinish:
            if not callable(f):
                exec(f, globals(), locals())
            else:
                f()

    def __repr__(self):
        return "<%s %s>" % (self.__class__.__name__, hex(id(self)))


class ScreenSummary(Screen):
    skin = '<screen position="0,0" size="132,64"><widget source="global.CurrentTime" render="Label" position="0,0" size="132,64" /></screen>'

    def __init__(self, session, parent):
        Screen.__init__(self, session, parent=parent)
        self.skinName = [parent.skinName + "Summary", "ScreenSummary"] if isinstance(parent.skinName, str) else ["ScreenSummary"]
