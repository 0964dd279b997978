class InfoBarBase:
    onInfoBarOpened = []
    onInfoBarClosed = []

    def __init__(self, steal_current_service=False):
        self.onClose.append(self.__close)

    def __close(self):
        pass


class ServiceEventTracker:
    """Calls eventmap[ev]() for navigation events while its screen is the current dialog."""

    def __init__(self, screen, eventmap):
        self.screen = screen
        self.eventmap = eventmap
        self.navcore = screen.session.nav
        self.navcore.event.append(self.event)
        screen.onClose.append(self.__del_event)

    def __del_event(self):
        if self.event in self.navcore.event:
            self.navcore.event.remove(self.event)

    def event(self, ev):
        func = self.eventmap.get(ev)
        screen = self.screen
        if func is None or not screen.__dict__:
            return
        if screen.stand_alone or screen.session.current_dialog is screen:
            func()
