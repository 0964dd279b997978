from Components.GUIComponent import GUIComponent
from Components.VariableText import VariableText
from enigma import eLabel


class Label(VariableText, GUIComponent):
    GUI_WIDGET = eLabel

    def __init__(self, text=""):
        GUIComponent.__init__(self)
        VariableText.__init__(self)
        self.setText(text)

    def getSize(self):
        s = self.instance.calculateSize()
        return s.width(), s.height()


class LabelConditional(Label):
    def __init__(self, text="", withTimer=True):
        Label.__init__(self, text)


class BlinkingLabel(Label):
    def __init__(self, text=""):
        Label.__init__(self, text)


class MultiColorLabel(Label):
    def __init__(self, text=""):
        Label.__init__(self, text)
        self.foreColors = []
        self.backColors = []
        self.colorNum = (0, 0)

    def setForegroundColorNum(self, x):
        self.colorNum = (x, self.colorNum[1])

    def setBackgroundColorNum(self, x):
        self.colorNum = (self.colorNum[0], x)
