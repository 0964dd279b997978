"""Control of the stand-in host for tests and the command-line runner.

Importing this package (or `enigma`) installs _, ngettext and pgettext as builtins, as the
host does. See standin/README.md for the loop and the switches."""
import atexit
import os
import shutil
import tempfile

from standin import i18n as _i18n

_i18n.install()

from standin.loop import loop  # noqa: E402
from standin.state import state, default_text_measure, CHAR_WIDTH  # noqa: E402
from standin import keymaps  # noqa: E402

session = None


# ---------------------------------------------------------------------------------------------
# Settings file
# ---------------------------------------------------------------------------------------------


_private_folder = None


def private_folder():
    """A folder of this interpreter's own in the temporary folder (mode 700, a name nobody can
    foresee), removed with its content when the interpreter exits."""
    global _private_folder
    if _private_folder is None:
        _private_folder = tempfile.mkdtemp(prefix="standin-")
        owner = os.getpid()

        def remove():
            # A forked child that exits normally runs this too: only the maker removes it.
            if os.getpid() == owner:
                shutil.rmtree(_private_folder, ignore_errors=True)
        atexit.register(remove)
    return _private_folder


def settings_file():
    """The host's /etc/enigma2/settings: $STANDIN_SETTINGS, else a file in a private folder."""
    path = os.environ.get("STANDIN_SETTINGS")
    if not path:
        path = os.path.join(private_folder(), "settings")
    return path


def saved_settings():
    """The settings text the host would write now (what element.save() stored in the tree)."""
    from Components.config import config
    return config.pickle()


def write_settings():
    """Writes the tree to the settings file, as the host does at shutdown."""
    from Components.config import configfile
    configfile.save()


def reload_settings():
    """Reads the settings file into the tree again, as a restart would (elements present get
    their saved values and are loaded)."""
    from Components.config import config, configfile

    def reload(node):
        for v in list(node.content.items.values()):
            if hasattr(v, "content"):
                reload(v)
            else:
                v.saved_value = None
    reload(config)
    try:
        config.loadFromFile(configfile.CONFIG_FILE)
    except IOError:
        pass
    config.load()


def reset_config():
    """Every setting back to its default, nothing saved (the sections stay declared)."""
    from Components.config import config, ConfigSubsection

    def walk(node):
        node.content.stored_values = {}
        for v in list(node.content.items.values()):
            if isinstance(v, ConfigSubsection):
                walk(v)
            elif hasattr(v, "load"):
                try:
                    v.saved_value = None
                except Exception:
                    pass
                v.load()
    walk(config)


def remove_config(path):
    """Removes a setting or section, e.g. remove_config("plugins.filemanagerzel"), so that
    reading it raises AttributeError as a missing setting does in the host."""
    from Components.config import config
    node = config
    *parents, last = path.split(".")
    for p in parents:
        node = getattr(node, p)
    delattr(node, last)


# ---------------------------------------------------------------------------------------------
# Switches
# ---------------------------------------------------------------------------------------------


def set_desktop_size(width, height=None):
    """Desktop 0 size. Modules read it at import: set it before importing them."""
    state.desktop_width = int(width)
    if height is not None:
        state.desktop_height = int(height)


def set_text_measure(fn=None):
    """fn(text, font_size) -> width in pixels; None restores 20 pixels per character."""
    state.text_measure = fn or default_text_measure


def set_family(family):
    assert family in ("pli", "atv")
    state.family = family


def set_timer_connect(enabled):
    state.timer_connect = bool(enabled)


def set_image_version(version):
    state.image_version = version


def add_skin(xml_text):
    import skin
    skin.add_skin(xml_text)


# ---------------------------------------------------------------------------------------------
# Session and keys
# ---------------------------------------------------------------------------------------------


def new_session():
    """A fresh host session, as the host builds it: Session(getDesktop(0), getDesktop(1), Navigation())."""
    global session
    from StartEnigma import make_session
    session = make_session()
    return session


def reset():
    """Clean loop, keys, switches and settings, and a new session (the host fixture's start)."""
    from enigma import eActionMap
    import skin
    loop.reset()
    eActionMap.getInstance().reset()
    keymaps.reset()
    skin.dom_screens.clear()
    state.reset()
    reset_config()
    from Components.PluginComponent import plugins
    plugins.clearPluginList()
    return new_session()


def press(action):
    """Offers one action name to the bound key maps in dispatch order (lower prio first; for
    equal prio the latest bound first), through each context that knows the name. A truthy
    result consumes the key. Returns whether some map handled it."""
    from enigma import eActionMap
    amap = eActionMap.getInstance()
    for context, fn in amap.ordered():
        if not keymaps.knows(context, action):
            continue
        if not amap.is_bound(context, fn):   # unbound by an earlier handler of this key
            continue
        if fn(context, action):
            return True
    return False


def press_keys(*actions, settle=True):
    """Presses several actions, running the loop's due work after each one."""
    handled = []
    for a in actions:
        handled.append(press(a))
        if settle:
            loop.run_pending()
    return handled


def bound_contexts():
    """(context, map) pairs currently bound, in dispatch order."""
    from enigma import eActionMap
    return [(ctx, getattr(fn, "__self__", fn)) for ctx, fn in eActionMap.getInstance().ordered()]


def run(seconds):
    loop.run(seconds)


def run_until(predicate, timeout=5.0):
    loop.run_until(predicate, timeout)


def run_pending():
    return loop.run_pending()


def advance(seconds):
    loop.advance(seconds)


def call_from_thread(fn, *args):
    loop.call_from_thread(fn, *args)


def end_of_stream(sess=None):
    """The running service reached its end: evEOF to the navigation's listeners."""
    from enigma import iPlayableService
    (sess or session).nav.dispatchEvent(iPlayableService.evEOF)


# ---------------------------------------------------------------------------------------------
# Reading screens
# ---------------------------------------------------------------------------------------------


def widget_text(component):
    """What a component shows as text, or None for a component without text."""
    from Components.ScrollLabel import ScrollLabel
    from Components.MenuList import MenuList
    if hasattr(component, "standin_text"):
        return component.standin_text()
    if isinstance(component, ScrollLabel):
        return component.getText()
    if isinstance(component, MenuList):
        cur = component.getCurrent()
        return None if cur is None else str(cur[0] if isinstance(cur, (tuple, list)) else cur)
    if hasattr(component, "getText"):
        t = component.getText()
        return "" if t is None else str(t)
    return None


def texts(screen):
    """{widget name: text} of a screen's text components (labels, scroll labels, sources,
    menu lists' current row)."""
    out = {}
    for name, comp in screen.items():
        t = widget_text(comp)
        if t is not None:
            out[name] = t
    return out


def dialogs(sess=None):
    """Every dialog the session instantiated that still exists, in creation order."""
    s = sess or session
    return [d for d in getattr(s, "_standin_dialogs", []) if d.__dict__]


def shown_overlays(sess=None):
    """Instantiated dialogs (not the open screens) that are shown now."""
    s = sess or session
    stack = {id(d) for d, _ in s.dialog_stack} | {id(s.current_dialog)}
    return [d for d in dialogs(s) if id(d) not in stack and d.instance is not None and d.instance.isVisible()]


def errors():
    """Exceptions raised by callbacks on the loop since the last reset (the host prints them)."""
    return list(loop.errors)
