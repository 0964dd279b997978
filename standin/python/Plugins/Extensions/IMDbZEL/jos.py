"""Stand-in of the plug-in's similar-titles screen module: `ZELimdbJos.opened` lists the three
values of every opening, newest last."""
from Screens.Screen import Screen


class ZELimdbJos(Screen):
    skin = '<screen name="ZELimdbJos" position="center,center" size="1280,720"/>'
    opened = []

    def __init__(self, session, tmbdID, mTitle, mType):
        Screen.__init__(self, session)
        self.handed = (tmbdID, mTitle, mType)   # not "values": a screen is a dict
        ZELimdbJos.opened.append(self.handed)
