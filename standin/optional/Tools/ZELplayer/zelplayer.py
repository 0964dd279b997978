"""Stand-in of the makers' player screen.

ZELplayer is opened through the session with nine values after the session: the source path or
address, a title, a service type number, four texts (subtitle path, IMDb id, plot, cover), one
more text (a status line: the file's folder, or "Trailer") and the flag for name parsing. It
plays the source as a service of that type through the session's navigation, records every
opening in `ZELplayer.opened` (newest last) and closes on cancel or stop, and at the end of
the stream."""
from enigma import eServiceReference, iPlayableService
from Components.ActionMap import ActionMap
from Screens.Screen import Screen


class ZELplayer(Screen):
    skin = '<screen name="ZELplayer" position="0,0" size="1920,1080" flags="wfNoBorder"/>'
    opened = []   # the nine values of every opening, newest last

    def __init__(self, session, filename, naslov, player, subpath, imdb, plot, cover, title2, usePTN):
        Screen.__init__(self, session)
        self.handed = (filename, naslov, player, subpath, imdb, plot, cover, title2, usePTN)
        ZELplayer.opened.append(self.handed)
        if not isinstance(player, int):
            raise TypeError("service type must be a whole number, not %s" % type(player).__name__)
        self.service = eServiceReference(player, 0, filename)
        self.service.setName(naslov)
        self["actions"] = ActionMap(["OkCancelActions"], {"cancel": self.leave}, -2)
        self.onFirstExecBegin.append(self._play)
        self.onClose.append(self._stop)

    def _play(self):
        self.session.nav.playService(self.service)
        self.session.nav.event.append(self._event)

    def _event(self, ev):
        if ev == iPlayableService.evEOF:
            self.leave()

    def _stop(self):
        if self._event in self.session.nav.event:
            self.session.nav.event.remove(self._event)
        self.session.nav.stopService()

    def leave(self):
        self.close()
