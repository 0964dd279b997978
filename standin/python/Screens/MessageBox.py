from Components.ActionMap import ActionMap
from Components.Label import Label
from Components.MenuList import MenuList
from Components.Pixmap import Pixmap
from Components.Sources.StaticText import StaticText
from Screens.Screen import Screen
from enigma import eTimer


class MessageBox(Screen):
    """PLi MessageBox: TYPE_YESNO=0 ... TYPE_MESSAGE=4. OK closes with the current choice's
    value (True when there is no list), cancel with False, alwaysOK with True."""
    TYPE_YESNO = 0
    TYPE_INFO = 1
    TYPE_WARNING = 2
    TYPE_ERROR = 3
    TYPE_MESSAGE = 4

    skin = """<screen name="MessageBox" position="center,center" size="1000,300" title="Message">
        <widget name="text" position="20,20" size="960,160" font="Regular;30" />
        <widget name="list" position="20,200" size="960,80" itemHeight="40" />
    </screen>"""

    def __init__(self, session, text, type=TYPE_YESNO, timeout=-1, close_on_any_key=False, default=True,
                 enable_input=True, msgBoxID=None, picon=None, simple=False, list=[], timeout_default=None, title=None):
        self.type = type
        Screen.__init__(self, session)
        self.skinName = ["MessageBoxSimple", "MessageBox"] if simple else ["MessageBox"]
        self.msgBoxID = msgBoxID
        self.text = text
        self["text"] = Label(text)
        self["Text"] = StaticText(text)
        self["selectedChoice"] = StaticText()
        self.close_on_any_key = close_on_any_key
        self.timeout_default = timeout_default
        self["ErrorPixmap"] = Pixmap()
        self["QuestionPixmap"] = Pixmap()
        self["InfoPixmap"] = Pixmap()
        self["WarningPixmap"] = Pixmap()
        self.timerRunning = False
        self.initTimeout(timeout)
        self.list = []
        if type == self.TYPE_YESNO:
            if list:
                self.list = list
            elif default:
                self.list = [(_("yes"), True), (_("no"), False)]
            else:
                self.list = [(_("no"), False), (_("yes"), True)]
        if self.list:
            self["selectedChoice"].setText(self.list[0][0])
        self["list"] = MenuList(self.list)
        if enable_input:
            self["actions"] = ActionMap(["MsgBoxActions", "DirectionActions"], {
                "cancel": self.cancel,
                "ok": self.ok,
                "alwaysOK": self.alwaysOK,
                "up": self.up,
                "down": self.down,
                "left": self.left,
                "right": self.right,
                "upRepeated": self.up,
                "downRepeated": self.down,
                "leftRepeated": self.left,
                "rightRepeated": self.right,
            }, -1)
        titles = {self.TYPE_YESNO: _("Question"), self.TYPE_INFO: _("Information"),
                  self.TYPE_WARNING: _("Warning"), self.TYPE_ERROR: _("Error"), self.TYPE_MESSAGE: _("Message")}
        self.setTitle(title or titles.get(type, _("Message")))

    def initTimeout(self, timeout):
        self.timeout = timeout
        if timeout > 0:
            self.timer = eTimer()
            self.timer.callback.append(self.timerTick)
            self.onExecBegin.append(self.startTimer)
            self.origTitle = None
            self.timerRunning = True

    def startTimer(self):
        self.timer.start(1000)

    def stopTimer(self):
        if self.timerRunning:
            self.timer.stop()
            self.timerRunning = False

    def timerTick(self):
        if self.execing:
            self.timeout -= 1
            if self.timeout <= 0:
                self.stopTimer()
                self.timeoutCallback()

    def timeoutCallback(self):
        if self.timeout_default is not None:
            self.close(self.timeout_default)
        else:
            self.ok()

    def cancel(self):
        self.close(False)

    def ok(self):
        if self.list:
            self.close(self["list"].getCurrent()[1])
        else:
            self.close(True)

    def alwaysOK(self):
        self.close(True)

    def _move(self, how):
        if self.close_on_any_key:
            self.close(True)
            return
        getattr(self["list"], how)()
        self.stopTimer()
        cur = self["list"].getCurrent()
        if cur:
            self["selectedChoice"].setText(cur[0])

    def up(self):
        self._move("up")

    def down(self):
        self._move("down")

    def left(self):
        self._move("pageUp")

    def right(self):
        self._move("pageDown")

    def __repr__(self):
        return "%s(%s)" % (str(type(self)), self.text)
