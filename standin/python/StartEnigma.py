"""The host's Session (PLi signature) and the objects the host builds around it."""
from enigma import eTimer, getDesktop


class SessionGlobals(dict):
    def __init__(self, session):
        dict.__init__(self)
        self.session = session


class Session:
    def __init__(self, desktop=None, summary_desktop=None, navigation=None):
        self.desktop = desktop
        self.summary_desktop = summary_desktop
        self.nav = navigation
        self.delay_timer = eTimer()
        self.delay_timer.callback.append(self.processDelay)
        self.current_dialog = None
        self.dialog_stack = []
        self.summary_stack = []
        self.summary = None
        self.in_exec = False
        self.screen = SessionGlobals(self)
        self.pipshown = False
        from Components.PluginComponent import plugins
        from Plugins.Plugin import PluginDescriptor
        for p in plugins.getPlugins(PluginDescriptor.WHERE_SESSIONSTART):
            try:
                p(reason=0, session=self)
            except Exception:
                import traceback
                print("[StartEnigma] Plugin raised exception at WHERE_SESSIONSTART")
                traceback.print_exc()

    def processDelay(self):
        callback = self.current_dialog.callback
        retval = self.current_dialog.returnValue
        if self.current_dialog.isTmp:
            self.current_dialog.doClose()
            del self.current_dialog
        else:
            del self.current_dialog.callback
        self.popCurrent()
        if callback is not None:
            callback(*retval)

    def execBegin(self, first=True, do_show=True):
        assert not self.in_exec
        self.in_exec = True
        c = self.current_dialog
        # The stand-in makes no LCD summary screens (no summary desktop skin here).
        c.saveKeyboardMode()
        c.execBegin()
        # when execBegin opened a new dialog, don't bother showing the old one.
        if c is self.current_dialog and do_show:
            c.show()

    def execEnd(self, last=True):
        assert self.in_exec
        self.in_exec = False
        self.current_dialog.execEnd()
        self.current_dialog.restoreKeyboardMode()
        self.current_dialog.hide()

    def instantiateSummaryDialog(self, screen, **kwargs):
        return None

    def doInstantiateDialog(self, screen, arguments, kwargs, desktop):
        import skin
        dlg = screen(self, *arguments, **kwargs)
        if dlg is None:
            return None
        skin.readSkin(dlg, None, dlg.skinName, desktop)
        dlg.setDesktop(desktop)
        dlg.applySkin()
        # the stand-in keeps a list of every dialog made, to read overlays in tests
        if not hasattr(self, "_standin_dialogs"):
            self._standin_dialogs = []
        self._standin_dialogs.append(dlg)
        return dlg

    def instantiateDialog(self, screen, *arguments, **kwargs):
        return self.doInstantiateDialog(screen, arguments, kwargs, self.desktop)

    def deleteDialog(self, screen):
        screen.hide()
        screen.doClose()

    def pushCurrent(self):
        if self.current_dialog is not None:
            self.dialog_stack.append((self.current_dialog, self.current_dialog.shown))
            self.execEnd(last=False)

    def popCurrent(self):
        if self.dialog_stack:
            (self.current_dialog, do_show) = self.dialog_stack.pop()
            self.execBegin(first=False, do_show=do_show)
        else:
            self.current_dialog = None

    def execDialog(self, dialog):
        self.pushCurrent()
        self.current_dialog = dialog
        self.current_dialog.isTmp = False
        self.current_dialog.callback = None
        self.execBegin()

    def openWithCallback(self, callback, screen, *arguments, **kwargs):
        dlg = self.open(screen, *arguments, **kwargs)
        dlg.callback = callback
        return dlg

    def open(self, screen, *arguments, **kwargs):
        if self.dialog_stack and not self.in_exec:
            raise RuntimeError("modal open allowed only from a modal screen")
        self.pushCurrent()
        dlg = self.current_dialog = self.instantiateDialog(screen, *arguments, **kwargs)
        dlg.isTmp = True
        dlg.callback = None
        self.execBegin()
        return dlg

    def close(self, screen, *retval):
        if not self.in_exec:
            print("[StartEnigma] Close after exec!")
            return
        if screen is not self.current_dialog:
            raise AssertionError("close of a screen that is not the current dialog")
        self.current_dialog.returnValue = retval
        self.delay_timer.start(0, 1)
        self.execEnd()


def make_session():
    """Builds the session as the host does: Session(getDesktop(0), getDesktop(1), Navigation())."""
    from Navigation import Navigation
    return Session(getDesktop(0), getDesktop(1), Navigation())
