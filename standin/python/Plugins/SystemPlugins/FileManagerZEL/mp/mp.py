"""The plug-in's media player: a screen with a playlist; playServiceRefEntry(ref) plays a
reference through the session's navigation."""
from Components.ActionMap import ActionMap
from Components.Label import Label
from Screens.Screen import Screen


class PlayList:
    def __init__(self):
        self.list = []
        self.current = -1

    def addFile(self, ref):
        self.list.append(ref)

    def getServiceRefList(self):
        return list(self.list)

    def clear(self):
        self.list = []
        self.current = -1

    def __len__(self):
        return len(self.list)


class MediaPlayer(Screen):
    skin = """<screen name="MediaPlayer" position="0,0" size="1920,1080" title="Media player">
        <widget name="title" position="40,40" size="1840,60" font="Regular;34" />
    </screen>"""

    def __init__(self, session, args=None):
        Screen.__init__(self, session)
        self.playlist = PlayList()
        self.played = []
        self["title"] = Label("")
        self["actions"] = ActionMap(["OkCancelActions", "MediaPlayerActions"], {
            "cancel": self.exit,
            "stop": self.stopEntry,
        }, -2)

    def playServiceRefEntry(self, ref):
        if ref in self.playlist.list:
            self.playlist.current = self.playlist.list.index(ref)
        self.played.append(ref)
        self["title"].setText(ref.getName() or ref.getPath())
        self.session.nav.playService(ref)

    def stopEntry(self):
        self.session.nav.stopService()

    def exit(self):
        self.session.nav.stopService()
        self.close()
