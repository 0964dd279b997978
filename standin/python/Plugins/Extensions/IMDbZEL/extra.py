"""Stand-in of the plug-in's extra-information screen module: `ZELimdbExtraInfo.opened` lists
the values of every opening after the session (positional, then keywords), newest last."""
from Screens.Screen import Screen


class ZELimdbExtraInfo(Screen):
    skin = '<screen name="ZELimdbExtraInfo" position="center,center" size="1280,720"/>'
    opened = []

    def __init__(self, session, *args, **kwargs):
        Screen.__init__(self, session)
        self.args = args
        self.kwargs = kwargs
        ZELimdbExtraInfo.opened.append((args, kwargs))
