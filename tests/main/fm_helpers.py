"""Shared helpers of the file-manager screen tests: open ZELmain on real folders."""
import importlib

PKG = "Plugins.SystemPlugins.FileManagerZEL"


def fm():
    return importlib.import_module(PKG + ".main")


def settings():
    fm()   # its settings module declares the section
    from Components.config import config
    return config.plugins.filemanagerzel


def open_fm(host, left, right, truncate=False):
    """Opens the file manager with the given start folders (None: the device list)."""
    s = settings()
    s.LeftPath.value = left
    s.RightPath.value = right
    s.truncatePath.value = truncate
    return host.open(fm().ZELmain)


def move_to(pane, filename):
    """Puts the pane's cursor on the row whose getFilename() is filename."""
    for i in range(len(pane.list)):
        pane.moveToIndex(i)
        if pane.getFilename() == filename:
            return i
    raise AssertionError("no row %r in %r" % (filename, pane.getCurrentDirectory()))


class Spy:
    """Records calls of chosen methods of real objects (in order) and passes them through."""

    def __init__(self):
        self.calls = []

    def watch(self, obj, label, *methods):
        for name in methods:
            original = getattr(obj, name)

            def wrapper(*a, _name=name, _orig=original, **k):
                self.calls.append((label, _name) + a)
                return _orig(*a, **k)
            setattr(obj, name, wrapper)
        return self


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
