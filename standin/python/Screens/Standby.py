import enigma
from Screens.MessageBox import MessageBox

QUIT_SHUTDOWN = 1
QUIT_REBOOT = 2
QUIT_RESTART = 3
QUIT_UPGRADE_FP = 4
QUIT_ERROR_RESTART = 5
QUIT_DEBUG_RESTART = 6
QUIT_MANUFACTURER_RESET = 7
QUIT_MAINT = 16
QUIT_UPGRADE_PROGRAM = 42
QUIT_IMAGE_RESTORE = 43


class TryQuitMainloop(MessageBox):
    """No recordings or other reasons here: it closes itself at once with True, which stops the
    service and calls enigma.quitMainloop(retvalue) (recorded in standin.state.quit_codes)."""

    def __init__(self, session, retvalue=QUIT_SHUTDOWN, timeout=-1, default_yes=False, check_reasons=True):
        self.retval = retvalue
        MessageBox.__init__(self, session, "", type=MessageBox.TYPE_YESNO, timeout=timeout, default=default_yes)
        self.skinName = "MessageBox"
        self.onShow.append(self.__onShow)

    def __onShow(self):
        self.close(True)

    def close(self, value):
        if value:
            self.session.nav.stopService()
            enigma.quitMainloop(self.retval)
        MessageBox.close(self, value)


class Standby(object):
    pass
