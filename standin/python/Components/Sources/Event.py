from Components.Sources.Source import Source


class Event(Source):
    """The event source: holds one guide event (or None) for the renderers."""

    def __init__(self):
        Source.__init__(self)
        self.evt = None
        self.history = []   # every event given through newEvent (for tests)

    def getCurrentEvent(self):
        return self.evt

    event = property(getCurrentEvent)

    def newEvent(self, event):
        self.history.append(event)
        if self.evt is None or self.evt != event:
            self.evt = event
            self.changed((self.CHANGED_CLEAR,) if not event else (self.CHANGED_ALL,))
