from Components.Sources.Source import Source


class StaticText(Source):
    """A text source. No show()/hide()/visible in either host family."""

    def __init__(self, text="", filter=lambda x: x):
        Source.__init__(self)
        self.message = text
        self.filter = filter

    def getText(self):
        return self.message if self.message is not None else ""

    def setText(self, text):
        self.message = text
        self.changed((self.CHANGED_ALL,))

    text = property(getText, setText)

    def getBoolean(self):
        return bool(self.message)

    boolean = property(getBoolean)
