from Components.VariableText import VariableText
from Components.GUIComponent import GUIComponent
from enigma import eLabel


class Input(VariableText, GUIComponent):
    TEXT, PIN, NUMBER = range(3)
    GUI_WIDGET = eLabel

    def __init__(self, text="", maxSize=False, visible_width=False, type=TEXT, currPos=0, allMarked=True):
        GUIComponent.__init__(self)
        VariableText.__init__(self)
        self.type = type
        self.setText(text)

    def getText(self):
        return self.message
