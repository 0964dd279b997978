"""Driving the file manager screen as the user does (menu key, cursor, OK), shared by the tests
and by the child processes that run inside a private mount namespace."""
import os

import pytest


def open_fm(host, left, right, remotes):
    """Opens ZELmain with its left pane on `left` and its right pane on `right`; the remotes
    file is `remotes`. Returns an FM."""
    from Plugins.SystemPlugins.FileManagerZEL import main, ticker
    from Components.config import config
    config.plugins.filemanagerzel.LeftPath.value = str(left) + "/"
    config.plugins.filemanagerzel.RightPath.value = str(right) + "/"
    main._RCLONE_CONFIG = str(remotes)
    ticker.isWorking = False
    del ticker.jobs[:]
    for s in main.config_INI.sections():
        main.config_INI.remove_section(s)
    screen = host.open(main.ZELmain)
    host.run_pending()
    return FM(host, main, screen, left, right)


class FM:
    """The screen with its two panes: left on `left`, right on `right`."""

    def __init__(self, host, main, screen, left, right):
        self.host, self.main, self.screen = host, main, screen
        self.left, self.right = left, right

    # -- panes -----------------------------------------------------------------------------
    @property
    def active(self):
        return self.screen.ACTIVE_LIST

    def cd(self, pane, folder):
        """Shows `folder` (a path, or None for the device list) in the "left" or "right" pane."""
        lst = self.screen["list_" + pane]
        lst.changeDir(None if folder is None else str(folder))

    def select(self, name, pane=None):
        """Puts the cursor of the active pane (or `pane`) on the row named `name` (a file's
        name, or a folder's full path ending "/")."""
        lst = self.screen["list_" + pane] if pane else self.active
        for i, row in enumerate(lst.list):
            if row[0][0] == name:
                lst.moveToIndex(i)
                return i
        raise AssertionError("no row %r in %r" % (name, [r[0][0] for r in lst.list]))

    def activate_right(self):
        self.host.press("right")

    # -- pop-up list and message box -------------------------------------------------------
    @property
    def popup(self):
        return self.screen.cacheDialogPopUP

    @property
    def box(self):
        return self.screen.cacheDialog

    def menu(self):
        """Presses the menu key; returns the keys of the rows shown."""
        before = len(self.popup.history)
        self.host.press("menu")
        assert len(self.popup.history) == before + 1, "no pop-up opened"
        return [r[1] for r in self.popup.history[-1]["text_in_rows"]]

    def choose(self, key):
        """OK on the row with `key` in the pop-up that is shown."""
        rows = self.popup.rows
        keys = [r[1] for r in rows]
        assert key in keys, "%r not in %r" % (key, keys)
        self.popup["list"].moveToIndex(keys.index(key))
        assert self.host.press("ok")
        self.host.run_pending()

    def pick(self, key):
        """Menu key, then OK on `key`."""
        self.menu()
        self.choose(key)

    def answer(self, yes=True):
        """OK on the message box: on "Yes" or, after moving the choice, on "No"."""
        assert self.box.Shown
        if not yes:
            self.host.press("left")
        assert self.host.press("ok")
        self.host.run_pending()

    @property
    def last_box(self):
        return self.box.history[-1] if self.box.history else None

    def boxes(self):
        return list(self.box.history)




# Names that must reach every program as one unchanged argument.
HOSTILE = [
    "with blank.txt",
    "it's quoted \"twice\".txt",
    "$(touch PWNED).txt",
    "semi;colon && echo PWNED.txt",
    "-rf leading dash.txt",
    "čćžšđ ünïcödé.txt",
]


@pytest.fixture
def fm(host, tmp_path):
    from Plugins.SystemPlugins.FileManagerZEL import main, ticker
    left = tmp_path / "left"
    right = tmp_path / "right"
    left.mkdir()
    right.mkdir()
    saved = main._RCLONE_CONFIG
    f = open_fm(host, left, right, tmp_path / "etc-rclone" / "rclone.conf")
    yield f
    main._RCLONE_CONFIG = saved
    # The shared reader remembers every remote it read: forget them between tests.
    for s in main.config_INI.sections():
        main.config_INI.remove_section(s)
    ticker.isWorking = False


@pytest.fixture
def hostile():
    return list(HOSTILE)
