"""Stand-in of the plug-in's extra-information screen module: `ZELimdbExtraInfo.opened` lists
the values of every opening after the session (positional, then keywords), newest last."""
from standin.sibling_screen import SiblingStandIn


class ZELimdbExtraInfo(SiblingStandIn):
    skin = SiblingStandIn.layout("ZELimdbExtraInfo", "Extra Info")
    what = "movie plug-in's extra-information"
    opened = []

    def __init__(self, session, *args, **kwargs):
        SiblingStandIn.__init__(self, session, list(args) + ["%s=%r" % kv for kv in kwargs.items()])
        self.args = args
        self.kwargs = kwargs
        ZELimdbExtraInfo.opened.append((args, kwargs))
