"""The screens of a plug-in's own Python modules that the stand-in only stands for (the real
ones come with the plug-in's package): each says that it is a stand-in, which screen it stands
for and what it was opened with, and closes with exit (or OK), so that a person trying the
modules is never kept in one."""
from Components.ActionMap import ActionMap
from Components.Label import Label
from Screens.Screen import Screen


class SiblingStandIn(Screen):
    # Set by each screen: what the real screen is, and the window's title.
    what = "plug-in's"
    title_text = "Stand-in"

    @classmethod
    def layout(cls, name, title):
        return ('<screen name="%s" position="center,center" size="1280,720" title="%s">'
                '<widget name="info" position="40,40" size="1200,640" font="Regular;30" /></screen>' % (name, title))

    def __init__(self, session, handed):
        Screen.__init__(self, session)
        shown = ", ".join(repr(v) for v in handed)
        self["info"] = Label("Stand-in of the %s screen.\nOpened with: %s\nExit closes it."
                             % (self.what, shown if len(shown) <= 300 else shown[:297] + "..."))
        self["actions"] = ActionMap(["OkCancelActions"], {"cancel": self.close, "ok": self.close}, -2)
