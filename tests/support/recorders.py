"""Recorders of what the code under test does with real objects."""


def recorder(name):
    """A screen class that records how it was opened (the real ones search the web or read files)."""
    from Screens.Screen import Screen

    class Recorded(Screen):
        def __init__(self, session, *args, **kwargs):
            Screen.__init__(self, session)
            type(self).opened.append((args, kwargs))
            type(self).instances.append(self)

    Recorded.__name__ = Recorded.__qualname__ = name
    Recorded.opened = []
    Recorded.instances = []
    return Recorded
