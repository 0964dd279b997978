import NavigationInstance
from enigma import eServiceReference, iPlayableService
from standin.loop import loop as _loop


class PlayableService:
    """The running service (iPlayableService): only what plug-ins ask of it."""

    def __init__(self, ref):
        self.ref = ref
        self.paused = False
        self.seeked_to = None

    def info(self):
        from enigma import eServiceCenter
        return eServiceCenter.getInstance().info(self.ref)

    def pause(self):
        return self

    def seek(self):
        return self

    def audioTracks(self):
        return None

    def subtitle(self):
        return None

    def seekTo(self, pts):
        self.seeked_to = pts

    def getLength(self):
        return (0, 0)

    def getPlayPosition(self):
        return (0, 0)


class Navigation:
    def __init__(self, nextRecordTimerAfterEventActionAuto=False, nextPowerManagerAfterEventActionAuto=False):
        NavigationInstance.instance = self
        self.event = []
        self.record_event = []
        self.currentlyPlayingServiceReference = None
        self.currentlyPlayingServiceOrGroup = None
        self.currentlyPlayingService = None
        self.played = []          # every service started, in order (for tests)
        self.stopped = 0          # how many times playback was stopped
        self.RecordTimer = None

    def dispatchEvent(self, i):
        for x in list(self.event):
            x(i)
        if i == iPlayableService.evEnd:
            self.currentlyPlayingServiceReference = None
            self.currentlyPlayingServiceOrGroup = None
            self.currentlyPlayingService = None

    def playService(self, ref, checkParentalControl=True, forceRestart=False, adjust=True):
        if ref is None:
            self.stopService()
            return 0
        if isinstance(ref, str):
            ref = eServiceReference(ref)
        cur = self.currentlyPlayingServiceOrGroup
        if cur is not None and cur == ref and not forceRestart:
            return 1
        if cur is not None:
            self.stopService()
        self.currentlyPlayingServiceReference = ref
        self.currentlyPlayingServiceOrGroup = ref
        self.currentlyPlayingService = PlayableService(ref)
        self.played.append(ref)
        _loop.call_from_thread(self.dispatchEvent, iPlayableService.evStart)
        return 0

    def getCurrentlyPlayingServiceReference(self):
        return self.currentlyPlayingServiceReference

    def getCurrentlyPlayingServiceOrGroup(self):
        return self.currentlyPlayingServiceOrGroup

    def getCurrentService(self):
        return self.currentlyPlayingService

    def stopService(self):
        if self.currentlyPlayingServiceReference is not None:
            self.stopped += 1
        self.currentlyPlayingServiceReference = None
        self.currentlyPlayingServiceOrGroup = None
        self.currentlyPlayingService = None

    def restartService(self):
        ref = self.currentlyPlayingServiceOrGroup
        self.stopService()
        if ref is not None:
            self.playService(ref)

    def pause(self, p):
        if self.currentlyPlayingService is not None:
            self.currentlyPlayingService.paused = bool(p)

    def recordService(self, ref, simulate=False):
        return None

    def stopRecordService(self, service):
        return -1

    def getRecordings(self, simulate=False):
        return []

    def shutdown(self):
        self.stopService()
