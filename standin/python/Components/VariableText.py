class VariableText:
    """Text of a label. `message` keeps what was set (None stays None for getText()).

    The widget is given str(message), except that None shows no text: the file manager
    relies on a label given None showing nothing. (A PLi host's widget would show "None";
    ATV hands the message itself to the widget.)"""

    def __init__(self):
        self.message = ""
        self.instance = None
        self.onChanged = []

    @staticmethod
    def _shown(message):
        return "" if message is None else str(message)

    def setText(self, text):
        self.message = text
        if self.instance:
            self.instance.setText(self._shown(self.message))
        for fn in self.onChanged:
            fn()

    def setMarkedPos(self, pos):
        if self.instance:
            self.instance.setMarkedPos(int(pos))

    def getText(self):
        return self.message

    text = property(getText, setText)

    def postWidgetCreate(self, instance):
        instance.setText(self._shown(self.message))
