"""Stand-in of the plug-in's extra-information screen module."""
from Screens.Screen import Screen


class ZELimdbExtraInfo(Screen):
    skin = '<screen name="ZELimdbExtraInfo" position="center,center" size="1280,720"/>'

    def __init__(self, session, *args, **kwargs):
        Screen.__init__(self, session)
        self.args = args
        self.kwargs = kwargs
