from Components.ActionMap import ActionMap
from Components.ScrollLabel import ScrollLabel
from Components.Sources.StaticText import StaticText
from Screens.MessageBox import MessageBox
from Screens.Screen import Screen
from enigma import eConsoleAppContainer


class Console(Screen):
    """PLi Console: runs the commands one after another through eConsoleAppContainer (really,
    in the shell), from the layout step on; output goes to the "text" ScrollLabel; at the end
    finishedCallback() is called, and with closeOnSuccess and no error the screen closes."""
    skin = """<screen name="Console" position="center,center" size="1400,800" title="Console">
        <widget name="text" position="20,20" size="1360,760" font="Console;24" />
    </screen>"""

    def __init__(self, session, title="Console", cmdlist=None, finishedCallback=None, closeOnSuccess=False,
                 showStartStopText=True, skin=None):
        Screen.__init__(self, session)
        self.finishedCallback = finishedCallback
        self.closeOnSuccess = closeOnSuccess
        self.showStartStopText = showStartStopText
        if skin:
            self.skinName = [skin, "Console"]
        self.errorOcurred = False
        self["text"] = ScrollLabel("")
        self["key_red"] = StaticText(_("Cancel"))
        self["key_green"] = StaticText(_("Hide"))
        self["actions"] = ActionMap(["WizardActions", "DirectionActions", "ColorActions", "OkCancelActions"], {
            "ok": self.cancel,
            "back": self.cancel,
            "cancel": self.cancel,
            "up": self["text"].pageUp,
            "down": self["text"].pageDown,
            "red": self.cancel,
            "green": self.toggleHideShow,
        }, -1)
        self.cmdlist = isinstance(cmdlist, list) and cmdlist or [cmdlist]
        self.newtitle = title == "Console" and _("Console") or title
        self.cancel_msg = None
        self.onShown.append(self.updateTitle)
        self.container = eConsoleAppContainer()
        self.run = 0
        self.finished = False
        self.container.appClosed.append(self.runFinished)
        self.container.dataAvail.append(self.dataAvail)
        self.onLayoutFinish.append(self.startRun)

    def updateTitle(self):
        self.setTitle(self.newtitle)

    def doExec(self, cmd):
        if isinstance(cmd, (list, tuple)):
            return self.container.execute(cmd[0], *cmd)
        return self.container.execute(cmd)

    def startRun(self):
        if self.showStartStopText:
            self["text"].setText(_("Execution progress:") + "\n\n")
        print("[Console] executing in run", self.run, " the command:", self.cmdlist[self.run])
        if self.doExec(self.cmdlist[self.run]):
            self.runFinished(-1)

    def runFinished(self, retval):
        if retval:
            self.errorOcurred = True
            self.show()
        self.run += 1
        if self.run != len(self.cmdlist):
            if self.doExec(self.cmdlist[self.run]):
                self.runFinished(-1)
        else:
            self.show()
            self.finished = True
            if self.cancel_msg:
                self.cancel_msg.close()
            if self.showStartStopText:
                self["text"].appendText(_("Execution finished!!"))
            if self.finishedCallback is not None:
                self.finishedCallback()
            if not self.errorOcurred and self.closeOnSuccess:
                self.closeConsole()
            else:
                self["text"].appendText(_("\nPress OK or Exit to abort!"))
                self["key_red"].setText(_("Exit"))
                self["key_green"].setText("")

    def toggleHideShow(self):
        if self.finished:
            return
        if self.shown:
            self.hide()
        else:
            self.show()

    def cancel(self):
        if self.finished:
            self.closeConsole()
        else:
            self.cancel_msg = self.session.openWithCallback(self.cancelCallback, MessageBox, _("Cancel execution?"),
                                                            type=MessageBox.TYPE_YESNO, default=False)

    def cancelCallback(self, ret=None):
        self.cancel_msg = None
        if ret:
            self.container.appClosed.remove(self.runFinished)
            self.container.dataAvail.remove(self.dataAvail)
            self.container.kill()
            self.close()

    def closeConsole(self):
        if self.finished:
            self.container.appClosed.remove(self.runFinished)
            self.container.dataAvail.remove(self.dataAvail)
            self.close()
        else:
            self.show()

    def dataAvail(self, data):
        if isinstance(data, bytes):
            data = data.decode("utf-8", "replace")
        self["text"].appendText(data)
