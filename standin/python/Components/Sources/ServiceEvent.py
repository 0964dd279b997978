from Components.Sources.Source import Source


class ServiceEvent(Source):
    """The service-event source: a plain service reference whose present event renderers show."""

    def __init__(self):
        Source.__init__(self)
        self.service = None

    def getCurrentService(self):
        return self.service

    def getCurrentEvent(self):
        if self.service is None:
            return None
        from enigma import eServiceCenter
        info = eServiceCenter.getInstance().info(self.service)
        return info and info.getEvent(self.service)

    event = property(getCurrentEvent)

    def newService(self, ref):
        if self.service is None or not ref or self.service != ref:
            self.service = ref
            self.changed((self.CHANGED_CLEAR,) if not ref else (self.CHANGED_ALL,))
