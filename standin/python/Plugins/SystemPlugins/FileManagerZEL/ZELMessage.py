"""The plug-in's message overlay, shown over a screen (made with instantiateDialog).

start(duration, title, message, ikona="question", red=False, YesNo=False): shows the box;
duration -1 keeps it until stop(), any other duration hides it after that many ms. A Yes/No box
starts on "Yes"; its own key map "actions" (left/right) toggles the choice, and response()
gives "Yes" or "No" ("" for a box without the Yes/No choice). Every start is recorded in `history` as a dict (for tests)."""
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
        self.YesNo = False
        self.choice = "Yes"
        self.title_text = self.message = self.ikona = ""
        self.red = False
        self.duration = None
        self.history = []
        self.timer = eTimer()
        self.timer.callback.append(self.stop)
        self.onLayoutFinish.append(self.hide)
        # A box deleted while its duration runs must not be hidden by the timer afterwards.
        self.onClose.append(self.timer.stop)

    def start(self, duration, title, message, ikona="question", red=False, YesNo=False):
        self.timer.stop()
        self.duration, self.title_text, self.message, self.ikona, self.red, self.YesNo = duration, title, message, ikona, red, YesNo
        self.history.append({"duration": duration, "title": title, "message": message, "ikona": ikona, "red": red, "YesNo": YesNo})
        self["title"].setText(title)
        self["message"].setText(message)
        self.choice = "Yes"
        self._show_choice()
        self.show()
        self.Shown = True
        if duration != -1:
            self.timer.start(int(duration), True)

    def _show_choice(self):
        if self.YesNo:
            self["yes"].setText("[" + _("Yes") + "]" if self.choice == "Yes" else _("Yes"))
            self["no"].setText("[" + _("No") + "]" if self.choice == "No" else _("No"))
        else:
            self["yes"].setText("")
            self["no"].setText("")

    def toggle(self):
        if self.YesNo:
            self.choice = "No" if self.choice == "Yes" else "Yes"
            self._show_choice()

    def response(self):
        """"Yes" or "No" for a Yes/No box; "" for a box that asks nothing."""
        return self.choice if self.YesNo else ""

    def stop(self):
        self.timer.stop()
        self.hide()
        self.Shown = False
