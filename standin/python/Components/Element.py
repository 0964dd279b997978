class Element:
    """Base of sources and converters: change notification to downstream renderers."""
    CHANGED_DEFAULT, CHANGED_ALL, CHANGED_CLEAR, CHANGED_SPECIFIC, CHANGED_POLL = range(5)

    def __init__(self):
        self.downstream_elements = []
        self.master = None
        self.sources = []
        self.source = None
        self.clear_once = False
        self.changed_args = None

    def connectDownstream(self, downstream):
        self.downstream_elements.append(downstream)
        if self.master is None:
            self.master = downstream

    def changed(self, *args, **kwargs):
        for x in list(self.downstream_elements):
            x.changed(*args, **kwargs)

    def execBegin(self):
        pass

    def execEnd(self):
        pass

    def onShow(self):
        pass

    def onHide(self):
        pass

    def destroy(self):
        pass

    def disconnectAll(self):
        pass


def cached(f):
    return f
