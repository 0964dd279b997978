"""Host: what a test drives of the stand-in host (the `host` fixture gives one per test)."""
import standin


class Host:
    """What a test drives: the session, the keys and the interface loop.

    host.session        the host session (host.nav its Navigation)
    host.open(cls, ...) session.open, then the loop's due work
    host.press(name)    offer an action name to the bound key maps; True when handled
    host.keys(*names)   press several, settling the loop after each
    host.run(s), host.run_until(pred, timeout=5), host.run_pending(), host.advance(s)
    host.texts(screen)  {widget: text}; host.overlays() shown instantiated dialogs
    host.current        the current dialog
    """

    def __init__(self, session):
        self.session = session
        self.nav = session.nav
        self.standin = standin

    @property
    def current(self):
        return self.session.current_dialog

    def open(self, cls, *args, **kwargs):
        dlg = self.session.open(cls, *args, **kwargs)
        standin.run_pending()
        return dlg

    def press(self, name):
        return standin.press(name)

    def keys(self, *names):
        return standin.press_keys(*names)

    def run(self, seconds):
        standin.run(seconds)

    def run_until(self, predicate, timeout=5.0):
        standin.run_until(predicate, timeout)

    def run_pending(self):
        return standin.run_pending()

    def advance(self, seconds):
        standin.advance(seconds)

    def texts(self, screen=None):
        return standin.texts(screen if screen is not None else self.current)

    def overlays(self):
        return standin.shown_overlays(self.session)
