"""Tools.Directories (PLi): scopes, resolveFilename, fileExists (a bool on PLi, the path or
False on ATV). The scope folders can be pointed elsewhere for tests with set_scope_path()
(e.g. the plug-ins root into a temporary tree); the plug-ins root also follows $STANDIN_PLUGINS."""
import os
import shutil

from standin.state import state as _state

(SCOPE_HOME, SCOPE_LANGUAGE, SCOPE_KEYMAPS, SCOPE_METADIR, SCOPE_SKINS, SCOPE_GUISKIN, SCOPE_LCDSKIN,
 SCOPE_FONTS, SCOPE_PLUGINS, SCOPE_PLUGIN, SCOPE_PLUGIN_ABSOLUTE, SCOPE_PLUGIN_RELATIVE, SCOPE_SYSETC,
 SCOPE_TRANSPONDERDATA, SCOPE_CONFIG, SCOPE_PLAYLIST, SCOPE_MEDIA, SCOPE_HDD, SCOPE_TIMESHIFT,
 SCOPE_DEFAULTDIR, SCOPE_LIBDIR) = range(21)
SCOPE_CURRENT_SKIN = SCOPE_ACTIVE_SKIN = SCOPE_GUISKIN
SCOPE_CURRENT_PLUGIN = SCOPE_PLUGIN
SCOPE_SKIN = SCOPE_SKIN_IMAGE = SCOPE_SKINS
SCOPE_CURRENT_LCDSKIN = SCOPE_LCDSKIN

_PLUGINS_DEFAULT = os.environ.get("STANDIN_PLUGINS") or os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "Plugins")

defaultPaths = {
    SCOPE_HOME: "/home/root/",
    SCOPE_LANGUAGE: "/usr/share/enigma2/po/",
    SCOPE_KEYMAPS: "/usr/share/enigma2/",
    SCOPE_METADIR: "/usr/share/meta/",
    SCOPE_SKINS: "/usr/share/enigma2/",
    SCOPE_GUISKIN: "/usr/share/enigma2/",
    SCOPE_LCDSKIN: "/usr/share/enigma2/display/",
    SCOPE_FONTS: "/usr/share/fonts/",
    SCOPE_PLUGINS: _PLUGINS_DEFAULT + "/",
    SCOPE_PLUGIN: _PLUGINS_DEFAULT + "/",
    SCOPE_PLUGIN_ABSOLUTE: _PLUGINS_DEFAULT + "/",
    SCOPE_PLUGIN_RELATIVE: _PLUGINS_DEFAULT + "/",
    SCOPE_SYSETC: "/etc/",
    SCOPE_TRANSPONDERDATA: "/etc/",
    SCOPE_CONFIG: "/etc/enigma2/",
    SCOPE_PLAYLIST: "/etc/enigma2/playlist/",
    SCOPE_MEDIA: "/media/",
    SCOPE_HDD: "/media/hdd/movie/",
    SCOPE_TIMESHIFT: "/media/hdd/timeshift/",
    SCOPE_DEFAULTDIR: "/usr/share/enigma2/defaults/",
    SCOPE_LIBDIR: "/usr/lib/",
}
_defaults = dict(defaultPaths)


def set_scope_path(scope, path):
    """Stand-in only: points a scope at another folder (None restores the default)."""
    defaultPaths[scope] = _defaults[scope] if path is None else path.rstrip("/") + "/"
    if scope == SCOPE_PLUGINS:
        for s in (SCOPE_PLUGIN, SCOPE_PLUGIN_ABSOLUTE, SCOPE_PLUGIN_RELATIVE):
            defaultPaths[s] = defaultPaths[SCOPE_PLUGINS]


def resolveFilename(scope, base="", path_prefix=None):
    if base.startswith("~/"):
        base = os.path.join(path_prefix or defaultPaths[SCOPE_HOME], base[2:])
    suffix = None
    if base.startswith("/"):
        path = os.path.normpath(base)
    else:
        if scope not in defaultPaths:
            return None
        root = defaultPaths[scope]
        path = os.path.normpath(os.path.join(root, base)) if base else root
        if scope == SCOPE_PLUGIN and base and not os.path.exists(path):
            return None
    if os.path.isdir(path) and not path.endswith("/"):
        path += "/"
    if suffix:
        path += ":" + suffix
    return path


def fileExists(f, mode="r"):
    if _state.family == "atv":
        ok = os.access(f, os.F_OK)
        if ok and "r" in mode:
            ok = os.access(f, os.R_OK)
        if ok and "w" in mode:
            ok = os.access(f, os.W_OK)
        return f if ok else False
    if mode == "r":
        acc = os.R_OK
    elif mode == "w":
        acc = os.W_OK
    else:
        acc = os.F_OK
    return os.access(f, acc)


def fileCheck(f, mode="r"):
    return fileExists(f, mode) and f


def pathExists(path):
    return os.path.exists(path)


def isMount(path):
    return os.path.ismount(path)


def createDir(path, makeParents=False):
    try:
        if makeParents:
            os.makedirs(path)
        else:
            os.mkdir(path)
        return 1
    except OSError:
        return 0


def removeDir(path):
    try:
        os.rmdir(path)
        return 1
    except OSError:
        return 0


def fileHas(f, content, mode="r"):
    try:
        with open(f, mode) as fh:
            return content in fh.read()
    except OSError:
        return False


fileContains = fileHas


def copyfile(src, dst):
    try:
        shutil.copy2(src, dst)
        return 0
    except OSError:
        return -1


def copytree(src, dst, symlinks=False):
    shutil.copytree(src, dst, symlinks=symlinks)


def moveFiles(fileList):
    for item in fileList:
        shutil.move(item[0], item[1])


def getSize(path, pattern=".*"):
    return os.path.getsize(path) if os.path.isfile(path) else 0


def shellquote(s):
    return "'%s'" % s.replace("'", "'\\''")


def isPluginInstalled(pluginname, pluginfile="plugin", pluginType=None):
    path = defaultPaths[SCOPE_PLUGINS]
    for t in ([pluginType] if pluginType else ["SystemPlugins", "Extensions"]):
        for ext in (".py", ".pyc", ".so", ".abi3.so"):
            if os.path.isfile(os.path.join(path, t, pluginname, pluginfile + ext)):
                return True
    return False


def sanitizeFilename(filename):
    return "".join(c for c in filename if c not in '<>:"/\\|?*\0').strip() or "__"


def defaultRecordingLocation(candidate=None):
    return candidate or defaultPaths[SCOPE_HDD]
