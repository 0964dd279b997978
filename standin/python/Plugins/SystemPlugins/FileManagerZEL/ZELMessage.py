"""The plug-in's message overlay, shown over a screen (made with instantiateDialog).

It offers what the screens are promised of it, nothing more: start(duration, title, message,
ikona="question", red=False, YesNo=False) shows the box (duration -1 keeps it until stop(), any
other duration hides it after that many ms); stop() hides it; `Shown` is true while it is
visible; its own key map "actions" (left/right) moves the choice of a Yes/No box, which starts on
"Yes"; response() gives the answer of the last Yes/No box, "Yes" or "No", whatever box is shown
now ("" before the first one). The box keeps no public record of what it shows: a screen that
needs to know whether OK answers a question keeps its own.

For tests: every start is recorded in `history` as a dict."""
from Components.ActionMap import ActionMap
from Components.Label import Label
from Components.Pixmap import Pixmap
from Screens.Screen import Screen
from enigma import eTimer

from . import _


class ZELMessage(Screen):
    skin = """<screen name="ZELMessage" position="center,center" size="1000,360" title="Message" zPosition="10">
        <widget name="title" position="20,10" size="960,50" font="Regular;34" />
        <widget name="message" position="120,70" size="860,200" font="Regular;28" />
        <widget name="icon" position="20,80" size="80,80" />
        <widget name="yes" position="250,290" size="200,50" font="Regular;30" />
        <widget name="no" position="550,290" size="200,50" font="Regular;30" />
    </screen>"""

    def __init__(self, session):
        Screen.__init__(self, session)
        self["title"] = Label("")
        self["message"] = Label("")
        self["icon"] = Pixmap()
        self["yes"] = Label("")
        self["no"] = Label("")
        self["actions"] = ActionMap(["DirectionActions"], {
            "left": self.toggle,
            "right": self.toggle,
        }, -3)
        self.Shown = False
        self.history = []
        self._yes_no = False
        self._answer = ""
        self.timer = eTimer()
        self.timer.callback.append(self.stop)
        self.onLayoutFinish.append(self.hide)
        # A box deleted while its duration runs must not be hidden by the timer afterwards.
        self.onClose.append(self.timer.stop)

    def start(self, duration, title, message, ikona="question", red=False, YesNo=False):
        self.timer.stop()
        self._yes_no = bool(YesNo)
        self.history.append({"duration": duration, "title": title, "message": message, "ikona": ikona, "red": red, "YesNo": YesNo})
        self["title"].setText(title)
        self["message"].setText(message)
        if self._yes_no:
            self._answer = "Yes"
        self._show_choice()
        self.show()
        self.Shown = True
        if duration != -1:
            self.timer.start(int(duration), True)

    def _show_choice(self):
        if self._yes_no:
            self["yes"].setText("[" + _("Yes") + "]" if self._answer == "Yes" else _("Yes"))
            self["no"].setText("[" + _("No") + "]" if self._answer == "No" else _("No"))
        else:
            self["yes"].setText("")
            self["no"].setText("")

    def toggle(self):
        if self._yes_no:
            self._answer = "No" if self._answer == "Yes" else "Yes"
            self._show_choice()

    def response(self):
        """The answer of the last Yes/No box: "Yes" or "No" ("" before the first one)."""
        return self._answer

    def stop(self):
        self.timer.stop()
        self.hide()
        self.Shown = False
