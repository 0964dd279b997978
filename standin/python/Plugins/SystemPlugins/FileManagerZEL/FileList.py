"""The pane list of the file manager: a MenuList over real folders.

Rows are [(path or name, is folder), shown text]. In a folder: row 0 is the parent row ".."
(its path is the parent folder's, or None at "/": the device list), then the sub-folders (full
path ending "/"), then the files (bare name), each sorted. Without a folder (None) the list of
storage devices: the storage mounted under /media (from /proc/mounts, or the list given with
set_devices()), the cloud remotes of the remotes file as "/media/<remote>/", and the add-source
row whose getFilename() is "dodaj_novi_izvor". A folder that cannot be read lists only its
parent row. changeDir puts the cursor on row 0, then on the row of `select` when there is one."""
import os

from Components.MenuList import MenuList
from enigma import eListboxPythonMultiContent

EXTENSIONS_MOVIE = {"ts", "trp", "mp4", "mkv", "avi", "mpg", "mpeg", "m2ts", "mts", "mov", "wmv", "flv", "vob", "m4v", "divx", "iso", "webm", "3gp"}
EXTENSIONS_MUSIC = {"mp3", "flac", "ogg", "wav", "wma", "m4a", "aac", "ac3", "dts", "mka", "opus"}
EXTENSIONS_TEXT = {"txt", "conf", "cfg", "log", "xml", "ini", "srt", "json", "list", "lst", "nfo", "html", "htm", "csv", "md"}
EXTENSIONS_PICTURE = {"jpg", "jpeg", "png", "gif", "bmp", "svg", "webp", "mvi"}
EXTENSIONS_IPK = {"ipk", "deb"}
EXTENSIONS_SCRIPT = {"sh", "py", "pyc"}
EXTENSIONS_ZIP = {"zip"}
EXTENSIONS_TAR = {"tar", "gz", "tgz", "bz2", "xz", "tbz2", "txz"}
EXTENSIONS_RAR = {"rar"}
EXTENSIONS_ARCHIVE = {"7z"} | EXTENSIONS_ZIP | EXTENSIONS_TAR | EXTENSIONS_RAR

ADD_SOURCE = "dodaj_novi_izvor"
ROW_HEIGHT = 80

_devices = None   # set_devices() list of folder paths, or None to read /proc/mounts


def set_devices(paths):
    """Stand-in only: the storage rows of the device list (None: read /proc/mounts)."""
    global _devices
    _devices = None if paths is None else list(paths)


def _mounted_media():
    out = []
    try:
        with open("/proc/mounts") as f:
            for line in f.read().split("\n"):
                parts = line.split()
                if len(parts) >= 2 and parts[1].startswith("/media/") and parts[1].count("/") == 2:
                    out.append(parts[1] + "/")
    except OSError:
        pass
    return out


def _remotes():
    try:
        import configparser
        from .settings import _RCLONE_CONFIG
        cp = configparser.ConfigParser()
        cp.read(_RCLONE_CONFIG)
        return ["/media/%s/" % s for s in cp.sections()]
    except Exception:
        return []


class FileList(MenuList):
    def __init__(self, directory, showDirectories=True, showFiles=True, showMountpoints=True, matchingPattern=None,
                 useServiceRef=False, inhibitDirs=False, inhibitMounts=False, isTop=False, enableWrapAround=False,
                 additionalExtensions=None):
        MenuList.__init__(self, [], enableWrapAround, eListboxPythonMultiContent)
        self.showDirectories = showDirectories
        self.showFiles = showFiles
        self.matchingPattern = matchingPattern
        self.useServiceRef = useServiceRef
        self.inhibitDirs = inhibitDirs or []
        self.inhibitMounts = inhibitMounts or []
        self.isTop = isTop
        self.additionalExtensions = additionalExtensions
        self.current_directory = None
        self.changeDir(directory)

    def postWidgetCreate(self, instance):
        MenuList.postWidgetCreate(self, instance)
        instance.setItemHeight(ROW_HEIGHT)

    # -- rows ------------------------------------------------------------------------------
    def _device_rows(self):
        rows = []
        devices = _devices if _devices is not None else _mounted_media()
        seen = set()
        for p in devices + _remotes():
            p = p if p.endswith("/") else p + "/"
            if p in seen:
                continue
            seen.add(p)
            rows.append([(p, True), p.rstrip("/").split("/")[-1] or p])
        rows.append([(ADD_SOURCE, False), "Add new source"])
        return rows

    def _folder_rows(self, directory):
        parent = None if directory == "/" else os.path.dirname(directory.rstrip("/")).rstrip("/") + "/"
        rows = [[(parent, True), ".."]]
        try:
            names = os.listdir(directory)
        except OSError:
            return rows
        dirs, files = [], []
        for n in names:
            full = directory + n
            if os.path.isdir(full):
                dirs.append(n)
            else:
                files.append(n)
        if self.showDirectories:
            for n in sorted(dirs):
                rows.append([(directory + n + "/", True), n])
        if self.showFiles:
            import re
            for n in sorted(files):
                if self.matchingPattern and not re.search(self.matchingPattern, directory + n):
                    continue
                rows.append([(n, False), n])
        return rows

    def changeDir(self, directory, select=None):
        if directory is not None and not directory.endswith("/"):
            directory += "/"
        self.current_directory = directory
        self.list = self._device_rows() if directory is None else self._folder_rows(directory)
        self.l.setList(self.list)
        self.l._index = 0
        if select is not None:
            for i, row in enumerate(self.list):
                if row[0][0] == select:
                    self.l._index = i
                    break

    def refresh(self):
        # The host's refresh is changeDir(current folder, selected path): an entry that has gone
        # (renamed, deleted) leaves the cursor on row 0, not on its old row number.
        cur = self.getSelection()
        self.changeDir(self.current_directory, cur[0] if cur else None)

    # -- what the file manager asks --------------------------------------------------------
    def getCurrentDirectory(self):
        return self.current_directory

    def getSelection(self):
        cur = self.l.getCurrentSelection()
        return cur[0] if cur else None

    def getFilename(self):
        sel = self.getSelection()
        return sel[0] if sel else None

    def canDescent(self):
        sel = self.getSelection()
        return bool(sel and sel[1] and sel[0] is not None) or bool(sel and sel[1] and self.getSelectionIndex() == 0)

    def descent(self):
        sel = self.getSelection()
        if not sel or not sel[1]:
            return
        came_from = self.current_directory
        self.changeDir(sel[0], select=came_from)

    def getFileList(self):
        return self.list

    def getMountpoint(self, file):
        file = os.path.realpath(file)
        while not os.path.ismount(file):
            file = os.path.dirname(file)
        return file + "/" if file != "/" else file

    def getServiceRef(self):
        return None

    def standin_text(self):
        cur = self.l.getCurrentSelection()
        return cur[1] if cur else None

    def standin_rows(self):
        return [row[1] for row in self.list]
