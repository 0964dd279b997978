"""File scanners of the WHERE_FILESCAN plug-ins: openFile/openList hand files to them."""
import mimetypes
import os

from Components.PluginComponent import plugins

add_type = mimetypes.add_type
add_type("application/x-debian-package", ".ipk")
add_type("application/ogg", ".ogg")
add_type("audio/x-flac", ".flac")
add_type("application/x-dream-package", ".dmpkg")
add_type("application/x-dream-image", ".nfi")
add_type("video/MP2T", ".ts")
add_type("video/x-dvd-iso", ".iso")
add_type("video/x-matroska", ".mkv")
add_type("audio/x-matroska", ".mka")


def getType(file):
    (type, _enc) = mimetypes.guess_type(file)
    if type is None:
        ext = os.path.splitext(file)[1].lower()
        if ext == ".ipk":
            return "application/x-debian-package"
        if ext in (".ts", ".trp"):
            return "video/MP2T"
    return type


class Scanner:
    def __init__(self, name, mimetypes=[], paths_to_scan=[], description="", openfnc=None):
        self.mimetypes = mimetypes
        self.name = name
        self.paths_to_scan = paths_to_scan
        self.description = description
        self.openfnc = openfnc

    def checkFile(self, file):
        return True

    def handleFile(self, res, file):
        if (self.mimetypes is None or file.mimetype in self.mimetypes) and self.checkFile(file):
            res.setdefault(self, []).append(file)

    def __repr__(self):
        return "<Scanner " + self.name + ">"

    def open(self, list, *args, **kwargs):
        if self.openfnc is not None:
            self.openfnc(list, *args, **kwargs)


class ScanPath:
    def __init__(self, path, with_subdirs=False):
        self.path = path
        self.with_subdirs = with_subdirs

    def __repr__(self):
        return self.path + "(" + str(self.with_subdirs) + ")"


class ScanFile:
    def __init__(self, path, mimetype=None, size=None, autodetect=True):
        self.path = path
        if mimetype is None and autodetect:
            self.mimetype = getType(path)
        else:
            self.mimetype = mimetype
        self.size = size

    def __repr__(self):
        return "<ScanFile " + self.path + " (" + str(self.mimetype) + ", " + str(self.size) + " MB)>"


def _scanners():
    from Plugins.Plugin import PluginDescriptor
    res = []
    for p in plugins.getPlugins(PluginDescriptor.WHERE_FILESCAN):
        l = p()
        if not isinstance(l, list):
            l = [l]
        res += l
    return res


opened_with = []   # (scanner names, files) of every openList that found a scanner (for tests)


def openList(session, files):
    if not isinstance(files, list):
        files = [files]
    scanner = _scanners()
    res = {}
    for file in files:
        for s in scanner:
            s.handleFile(res, file)
    choices = [(r.description, r, res[r], session) for r in res]
    if not choices:
        return False
    opened_with.append(([c[1].name for c in choices], files))
    if len(choices) == 1:
        choices[0][1].open(choices[0][2], session)
        return True
    from Screens.ChoiceBox import ChoiceBox

    def execute(option):
        if option is None:
            return
        (_, scanner, files, session) = option
        scanner.open(files, session)

    session.openWithCallback(execute, ChoiceBox, title=_("The following viewers were found..."), list=choices)
    return True


def openFile(session, mimetype, file):
    return openList(session, [ScanFile(file, mimetype)])


def scanDevice(mountpoint):
    return {}
