"""Stand-in of the plug-in's similar-titles screen module: `ZELimdbJos.opened` lists the three
values of every opening, newest last."""
from standin.sibling_screen import SiblingStandIn


class ZELimdbJos(SiblingStandIn):
    skin = SiblingStandIn.layout("ZELimdbJos", "Similar")
    what = "movie plug-in's similar-titles"
    opened = []

    def __init__(self, session, tmbdID, mTitle, mType):
        self.handed = (tmbdID, mTitle, mType)   # not "values": a screen is a dict
        SiblingStandIn.__init__(self, session, self.handed)
        ZELimdbJos.opened.append(self.handed)
