"""Stand-in of the plug-in's message pop-up: a screen made with the session's
instantiateDialog and shown with start(duration, title, message, ikona, red=False).

It records what it was asked to show (`shown_messages`, newest last, each as (duration, title,
message, ikona)) and the red flag of each start (`red_flags`, in the same order), so that tests
can tell which pop-ups a screen started; a duration other than -1 hides it again after that many
ms. Deleting it (the session's deleteDialog) stops its timer."""
from enigma import eTimer
from Screens.Screen import Screen
from Components.Label import Label


class ZELMessage(Screen):
    skin = '<screen name="ZELMessage" position="center,center" size="800,200"><widget name="title" position="0,0" size="800,60"/><widget name="message" position="0,60" size="800,140"/></screen>'

    def __init__(self, session):
        Screen.__init__(self, session)
        self["title"] = Label("")
        self["message"] = Label("")
        self.shown_messages = []
        self.Shown = False
        self._timer = eTimer()
        self._timer.callback.append(self.stop)
        self.red_flags = []
        self.onClose.append(self._timer.stop)

    def start(self, duration, title, message, ikona="information", red=False, YesNo=False):
        self.shown_messages.append((duration, title, message, ikona))
        self.red_flags.append(red)
        self["title"].setText(title)
        self["message"].setText(message)
        self.Shown = True
        self.show()
        if duration != -1:
            self._timer.start(int(duration), True)

    def stop(self):
        self._timer.stop()
        if self.Shown:
            self.Shown = False
            self.hide()
