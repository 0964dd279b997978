"""Opening and driving the file manager's two-pane screen ZELmain on real folders, as the user
does (menu key, cursor, OK); used by the tests and by child interpreters in a private mount
namespace.

- open_screen(host, left, right, truncate=False): the screen on two start folders.
- open_fm(host, left, right, remotes): the screen with a given remotes file, as an FM driver.
- open_in_child(folder, remotes): in a child interpreter, a new session with the screen on
  `folder` in both panes and `remotes` as its remotes file.
- FM: the screen with its panes, pop-up list and message box.
- move_to(pane, filename), removed_setting(name), main_module(), settings()."""
import importlib

PKG = "Plugins.SystemPlugins.FileManagerZEL"


def main_module():
    """The file-manager module."""
    return importlib.import_module(PKG + ".main")


def settings():
    main_module()   # its settings module declares the section
    from Components.config import config
    return config.plugins.filemanagerzel


def open_screen(host, left, right, truncate=False):
    """Opens ZELmain with the given start folders (strings ending "/", or None: the device
    list) and the truncatePath setting (None: as it is); returns the screen."""
    s = settings()
    s.LeftPath.value = left
    s.RightPath.value = right
    if truncate is not None:
        s.truncatePath.value = truncate
    return host.open(main_module().ZELmain)


def forget_remotes():
    """The shared remotes reader remembers every remote it read: forget them, and any
    background job's flag."""
    from Plugins.SystemPlugins.FileManagerZEL import main, ticker
    ticker.isWorking = False
    for s in main.config_INI.sections():
        main.config_INI.remove_section(s)


def open_fm(host, left, right, remotes):
    """Opens ZELmain with its left pane on the folder `left` and its right pane on `right`
    (paths); the remotes file is `remotes`. Returns an FM."""
    from Plugins.SystemPlugins.FileManagerZEL import main, ticker
    main._RCLONE_CONFIG = str(remotes)
    forget_remotes()
    del ticker.jobs[:]
    screen = open_screen(host, str(left) + "/", str(right) + "/", truncate=None)
    host.run_pending()
    return FM(host, main, screen, left, right)



def open_in_child(folder, remotes):
    """For a child interpreter: resets the stand-in host, opens ZELmain with both panes on
    `folder` (a path ending "/") and then makes `remotes` its remotes file. Returns (the main
    module, the screen)."""
    import standin
    session = standin.reset()
    screen = open_screen(session, folder, folder, truncate=None)
    main = main_module()
    main._RCLONE_CONFIG = remotes
    return main, screen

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

    def show(self, folder, name):
        """Shows `folder` (ending "/") in the active pane with the cursor on the file `name`."""
        pane = self.active
        pane.changeDir(str(folder), select=name)
        assert pane.getFilename() == name, (name, pane.getFilename())

    def open_selected(self):
        """What OK does on a file: opens it by its type."""
        self.screen.onFileAction()
        self.host.run_pending()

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


def move_to(pane, filename):
    """Puts the pane's cursor on the row whose getFilename() is filename."""
    for i in range(len(pane.list)):
        pane.moveToIndex(i)
        if pane.getFilename() == filename:
            return i
    raise AssertionError("no row %r in %r" % (filename, pane.getCurrentDirectory()))


class removed_setting:
    """Within the block the setting is missing (reading it fails, as in a host without it);
    afterwards the same element is back."""

    def __init__(self, name):
        self.name = name

    def __enter__(self):
        self.element = getattr(settings(), self.name)
        delattr(settings(), self.name)

    def __exit__(self, *exc):
        setattr(settings(), self.name, self.element)
