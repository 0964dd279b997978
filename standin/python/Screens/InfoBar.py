"""InfoBar and MoviePlayer (PLi), reduced to what plug-ins subclass and call."""
from Components.ActionMap import ActionMap, HelpableActionMap
from Components.ServiceEventTracker import ServiceEventTracker
from Components.config import config
from Screens.Screen import Screen
from enigma import iPlayableService

SEEK_STATE_PLAY = (0, 0, 0, ">")
SEEK_STATE_PAUSE = (1, 0, 0, "||")
SEEK_STATE_EOF = (1, 0, 0, "END")


class InfoBarSeek:
    def __init__(self):
        self.seekstate = SEEK_STATE_PLAY
        self.__event_tracker = ServiceEventTracker(screen=self, eventmap={
            iPlayableService.evEOF: self.__evEOF,
            iPlayableService.evSOF: self.__evSOF,
        })
        self["SeekActions"] = ActionMap(["InfobarSeekActions"], {
            "playpauseService": self.playpauseService,
            "pauseService": self.pauseService,
            "unPauseService": self.unPauseService,
        }, -1)

    def setSeekState(self, state):
        self.seekstate = state
        self.session.nav.pause(state == SEEK_STATE_PAUSE)

    def playpauseService(self):
        self.setSeekState(SEEK_STATE_PLAY if self.seekstate != SEEK_STATE_PLAY else SEEK_STATE_PAUSE)

    def pauseService(self):
        self.setSeekState(SEEK_STATE_PAUSE)

    def unPauseService(self):
        self.setSeekState(SEEK_STATE_PLAY)

    def doSeek(self, pts):
        s = self.session.nav.getCurrentService()
        if s is not None:
            s.seekTo(pts)

    def __evEOF(self):
        if self.seekstate == SEEK_STATE_EOF:
            return
        playing = self.seekstate != SEEK_STATE_PAUSE
        self.seekstate = SEEK_STATE_EOF
        self.doEofInternal(playing)

    def __evSOF(self):
        self.setSeekState(SEEK_STATE_PLAY)
        self.doSeek(0)

    def doEofInternal(self, playing):
        pass


class InfoBarShowMovies:
    def __init__(self):
        self["MovieListActions"] = HelpableActionMap(self, "InfobarActions", {"showMovies": self.showMovies}, -1)


class InfoBar(Screen):
    instance = None

    def __init__(self, session):
        Screen.__init__(self, session)
        self.servicelist = None
        InfoBar.instance = self
        self.onClose.append(self.__onClose)

    def __onClose(self):
        InfoBar.instance = None

    def showMovies(self, defaultRef=None):
        self.movies_shown = True

    def openMoviePlayer(self, ref):
        self.session.open(MoviePlayer, ref)


class MoviePlayer(Screen, InfoBarSeek, InfoBarShowMovies):
    """Plays `service` at construction; on close plays lastservice again and stores the
    played service in config.usage.last_movie_played. Subclasses override leavePlayer,
    doEofInternal, handleLeave and showMovies."""
    ENABLE_RESUME_SUPPORT = True
    ALLOW_SUSPEND = True
    movie_instance = None

    def __init__(self, session, service, slist=None, lastservice=None, infobar=None):
        Screen.__init__(self, session)
        InfoBarSeek.__init__(self)
        InfoBarShowMovies.__init__(self)
        self["actions"] = HelpableActionMap(self, "MoviePlayerActions", {
            "leavePlayer": (self.leavePlayer, _("leave movie player...")),
            "leavePlayerOnExit": (self.leavePlayerOnExit, _("leave movie player...")),
        })
        self.infobar_shown = False
        self.is_closing = False
        self.servicelist = slist
        self.infobar = infobar
        self.lastservice = lastservice or session.nav.getCurrentlyPlayingServiceOrGroup()
        session.nav.playService(service)
        self.cur_service = service
        self.returning = False
        self.onClose.append(self.__onClose)
        MoviePlayer.movie_instance = self

    def __onClose(self):
        MoviePlayer.movie_instance = None
        ref = self.cur_service
        config.usage.last_movie_played.value = ref.toString() if ref is not None else ""
        config.usage.last_movie_played.save()
        self.session.nav.playService(self.lastservice)

    def setResumePoint(self, session):
        pass

    def leavePlayer(self):
        self.setResumePoint(self.session)
        self.handleLeave(config.usage.on_movie_stop.value)

    def leavePlayerOnExit(self):
        if self.infobar_shown:
            self.infobar_shown = False
        elif config.usage.leave_movieplayer_onExit.value == "popup":
            from Screens.MessageBox import MessageBox
            self.session.openWithCallback(self.leavePlayerOnExitCallback, MessageBox, _("Exit movie player?"), simple=True)
        elif config.usage.leave_movieplayer_onExit.value == "without popup":
            self.leavePlayerOnExitCallback(True)

    def leavePlayerOnExitCallback(self, answer):
        if answer:
            self.setResumePoint(self.session)
            self.handleLeave("quit")

    def deleteConfirmed(self, answer):
        if answer:
            self.leavePlayerConfirmed((True, "quitanddeleteconfirmed"))

    def handleLeave(self, how):
        self.is_closing = True
        if how == "ask":
            from Screens.ChoiceBox import ChoiceBox
            lst = [(_("Yes"), "quit"), (_("Yes, returning to movie list"), "movielist"),
                   (_("Yes, and delete this movie"), "quitanddelete"), (_("No"), "continue"),
                   (_("No, but restart from begin"), "restart")]
            self.session.openWithCallback(self.leavePlayerConfirmed, ChoiceBox, title=_("Stop playing this movie?"), list=lst)
        else:
            self.leavePlayerConfirmed([True, how])

    def leavePlayerConfirmed(self, answer):
        answer = answer and answer[1]
        if answer is None:
            return
        if answer in ("quit", "quitanddelete", "quitanddeleteconfirmed", "deleteandmovielist", "playlistquit"):
            self.close()
        elif answer == "movielist":
            self.returning = True
            self.close()
        elif answer in ("restart", "loop", "repeatcurrent"):
            self.doSeek(0)
            self.setSeekState(SEEK_STATE_PLAY)
        elif answer == "continue":
            self.is_closing = False

    def doEofInternal(self, playing):
        if not self.execing:
            return
        if not playing:
            return
        self.handleLeave(config.usage.on_movie_eof.value)

    def showMovies(self):
        self.movies_shown = True
