"""Importing `main` and `plugin` does what importing the Python modules they stand for does:
every class statement runs at the import, in order, with all its effects then (defaults
evaluated, translations called, the base's class-creation hooks run), and afterwards the
namespace is an ordinary module's (vars, dir, star import, del, __subclasses__).

Each test imports the module fresh in a child interpreter."""
import json
import textwrap

import pytest

MODULES = {
    "main": {
        "name": "Plugins.SystemPlugins.FileManagerZEL.main",
        "package": "Plugins.SystemPlugins.FileManagerZEL",
        "classes": ["ZELmain", "ZELPreviewTextFile", "ZELPreviewImageFile", "TubePlayer", "ZELMediaInfo"],
        "values": ["config_INI"],
        # A class statement whose failure the test provokes through Screen's class hook.
        "failing_class": "ZELPreviewImageFile",
    },
    "plugin": {
        "name": "Plugins.Extensions.IMDbZEL.plugin",
        "package": "Plugins.Extensions.IMDbZEL",
        "classes": ["ZELimdbMainBackdrop", "ZELimdbMain", "ZELimdbAutoStart", "ZELimdbConfirmMovie",
                    "ZELimdbMoiveInfo", "ZELimdbPerson", "ZELimdbFavorites", "YouTubePlayer"],
        "values": ["bcolors"],
        "failing_class": "ZELimdbPerson",
    },
}

PRELUDE = """
import importlib, json, sys, threading
import standin
import Components.config   # the host has read its settings before any plug-in loads
from Screens.Screen import Screen
NAME = {name!r}
PACKAGE = {package!r}
CLASSES = {classes!r}
VALUES = {values!r}
FAILING = {failing_class!r}

# The module's import: "imported", or the text of the RuntimeError that failed it, and whether
# the module is in sys.modules afterwards.
def first_import():
    try:
        importlib.import_module(NAME)
        first = "imported"
    except RuntimeError as e:
        first = str(e)
    return first, NAME in sys.modules
"""


def run_child(run_fresh, module, body):
    code = PRELUDE.format(**MODULES[module]) + textwrap.dedent(body)
    proc = run_fresh(code)
    assert proc.returncode == 0, proc.stderr
    return json.loads(proc.stdout.strip().splitlines()[-1])


both = pytest.mark.parametrize("module", sorted(MODULES))


@both
def test_star_import_binds_every_class_and_value(run_fresh, module):
    got = run_child(run_fresh, module, """
        m = importlib.import_module(NAME)
        ns = {}
        exec("from %s import *" % NAME, ns)
        del ns["__builtins__"]
        public = {k for k in vars(m) if not k.startswith("_")}
        print(json.dumps({"same_names": sorted(ns) == sorted(public),
                          "bound": [k for k in CLASSES + VALUES if ns.get(k) is getattr(m, k)]}))
    """)
    assert got["same_names"]
    assert got["bound"] == MODULES[module]["classes"] + MODULES[module]["values"]


@both
def test_class_hooks_run_at_the_import_in_order_and_never_later(run_fresh, module):
    got = run_child(run_fresh, module, """
        seen = []
        Screen.__init_subclass__ = classmethod(lambda cls, **kw: cls.__module__ == NAME and seen.append(cls.__qualname__))
        m = importlib.import_module(NAME)
        at_import = list(seen)
        Screen.__init_subclass__ = classmethod(lambda cls, **kw: seen.append("late " + cls.__qualname__))
        ns = {}
        exec("from %s import *" % NAME, ns)
        # Two threads reading every class for the first time.
        reads = []
        threads = [threading.Thread(target=lambda: reads.append([getattr(m, c) for c in CLASSES])) for _ in range(2)]
        for t in threads: t.start()
        for t in threads: t.join()
        print(json.dumps({"at_import": at_import, "later": seen[len(at_import):],
                          "same": reads[0] == reads[1] == [vars(m)[c] for c in CLASSES],
                          "screens": [c for c in CLASSES if issubclass(vars(m)[c], Screen)]}))
    """)
    assert got["at_import"] == got["screens"] and got["screens"]
    assert got["later"] == [] and got["same"]


@both
def test_the_namespace_is_an_ordinary_modules(run_fresh, module):
    got = run_child(run_fresh, module, """
        m = importlib.import_module(NAME)
        names = list(vars(m))
        dir_is_vars = dir(m) == sorted(names)
        subclasses = [c.__qualname__ for c in Screen.__subclasses__() if c.__module__ == NAME]
        first = CLASSES[0]
        delattr(m, first)
        try:
            getattr(m, first)
            after_del = "still there"
        except AttributeError as e:
            after_del = str(e)
        print(json.dumps({"in_vars": [c for c in CLASSES + VALUES if c in names],
                          "hooks": [k for k in ("__getattr__", "__dir__") if k in names],
                          "dir_is_vars": dir_is_vars,
                          "subclasses": subclasses, "after_del": after_del}))
    """)
    classes = MODULES[module]["classes"]
    assert got["in_vars"] == classes + MODULES[module]["values"]
    assert got["hooks"] == [] and got["dir_is_vars"]
    assert sorted(got["subclasses"]) == sorted(set(got["subclasses"])) and got["subclasses"]
    assert got["after_del"] == "module '%s' has no attribute '%s'" % (MODULES[module]["name"], classes[0])


@both
def test_a_failing_class_statement_fails_the_import_once(run_fresh, module):
    got = run_child(run_fresh, module, """
        made = []
        def hook(cls, **kw):
            if cls.__module__ != NAME:
                return
            made.append(cls.__qualname__)
            if cls.__qualname__ == FAILING:
                raise RuntimeError("no " + FAILING)
        Screen.__init_subclass__ = classmethod(hook)
        first, left = first_import()
        tried = list(made)
        Screen.__init_subclass__ = classmethod(lambda cls, **kw: cls.__module__ == NAME and made.append(cls.__qualname__))
        m = importlib.import_module(NAME)
        print(json.dumps({"first": first, "left_in_sys_modules": left, "tried": tried,
                          "again": made[len(tried):], "has_failing": hasattr(m, FAILING)}))
    """)
    expected = MODULES[module]
    assert got["first"] == "no " + expected["failing_class"]
    assert not got["left_in_sys_modules"]
    assert got["tried"][-1] == expected["failing_class"]
    # The second import runs every class statement again, the failing one included.
    assert got["again"][:len(got["tried"])] == got["tried"] and got["has_failing"]


def test_plugin_translates_its_class_defaults_once_at_the_import(run_fresh):
    got = run_child(run_fresh, "plugin", """
        import inspect
        package = importlib.import_module(PACKAGE)
        asked = []
        def translate(text):
            asked.append(text)
            return "T<%s>" % text
        package._ = translate
        m = importlib.import_module(NAME)
        at_import = asked.count("Confirm IMDb title")
        m._ = lambda text: "later"
        package._ = lambda text: "later"
        default = inspect.signature(m.ZELimdbConfirmMovie.__init__).parameters["naslov"].default
        print(json.dumps({"at_import": at_import, "default": default,
                          "after": asked.count("Confirm IMDb title")}))
    """)
    assert got == {"at_import": 1, "default": "T<Confirm IMDb title>", "after": 1}


def test_main_translates_nothing_at_the_import(run_fresh):
    got = run_child(run_fresh, "main", """
        package = importlib.import_module(PACKAGE)
        def translate(text):
            raise RuntimeError("translated " + text)
        package._ = translate
        m = importlib.import_module(NAME)
        print(json.dumps({"bound": m._ is translate}))
    """)
    assert got == {"bound": True}


def test_plugin_import_fails_where_a_translation_of_a_class_statement_fails(run_fresh):
    got = run_child(run_fresh, "plugin", """
        package = importlib.import_module(PACKAGE)
        original = package._
        def translate(text):
            if text == "Confirm IMDb title":
                raise RuntimeError("no translation")
            return original(text)
        package._ = translate
        first, left = first_import()
        package._ = original
        m = importlib.import_module(NAME)
        print(json.dumps({"first": first, "left": left, "again": m.ZELimdbConfirmMovie.__name__}))
    """)
    assert got == {"first": "no translation", "left": False, "again": "ZELimdbConfirmMovie"}


# The import statements of each module, in their order, written as the Python module writes them.
STATEMENTS = {
    "main": """
import sys
from . import _
from Screens.Screen import Screen
from Components.MenuList import MenuList
from Components.Sources.List import List
from Components.ActionMap import ActionMap
from Screens.MessageBox import MessageBox
from Components.ScrollLabel import ScrollLabel
from Components.Pixmap import Pixmap
from Tools.LoadPixmap import LoadPixmap
from Components.Label import Label
from Screens.InfoBar import InfoBar, MoviePlayer
from PIL import Image
import os
import re
import threading
import requests
import time
import subprocess
import shutil
from enigma import eTimer, getDesktop, ePoint, ePicLoad, loadPNG, eSize, iPlayableService, eServiceReference, quitMainloop
from threading import Thread
from math import log
from Plugins.SystemPlugins.NetworkBrowser.MountEdit import AutoMountEdit
from Screens.Console import Console
from Tools.Directories import fileExists, pathExists
from Screens.VirtualKeyBoard import VirtualKeyBoard
from Components.config import *
from os import popen as os_popen
from Components.Scanner import openFile
from mimetypes import guess_type
import boxbranding
import cchardet
from .FileList import FileList, EXTENSIONS_MOVIE, EXTENSIONS_MUSIC, EXTENSIONS_TEXT, EXTENSIONS_PICTURE, \\
    EXTENSIONS_IPK, EXTENSIONS_SCRIPT, EXTENSIONS_TAR, EXTENSIONS_RAR, EXTENSIONS_ZIP, EXTENSIONS_ARCHIVE
from .settings import ZELconfig, _PLUGIN_NAME, _PLUGIN_PATH, _PLUGIN_VERSION, _GODINA, _PLUGIN_DESCRIPTION, \\
    _FAV_FILE, _FOLDER_NAME, _RCLONE_CONFIG
from . import mount as rCloud
from .services import AddEditServices
from Plugins.SystemPlugins.FileManagerZEL.pack.packinstall import InstallSomething
from .ZELMessage import ZELMessage
from .popup import ZELpopUpMenu
from .FileInfo import FileInfo
from .archive import ArchiveViewer
from . import ticker
import stat
import hashlib
from time import strftime as time_strftime
from time import localtime as time_localtime
from pwd import getpwuid
import datetime
from Components.AVSwitch import AVSwitch
from configparser import ConfigParser
""",
    "plugin": """
from Screens.Screen import Screen
from Components.Label import Label
from Components.Pixmap import Pixmap
from Tools.LoadPixmap import LoadPixmap
from Components.Sources.List import List
from Components.MenuList import MenuList
from Screens.MessageBox import MessageBox
from Plugins.Plugin import PluginDescriptor
from Screens.InfoBar import MoviePlayer
from Screens.VirtualKeyBoard import VirtualKeyBoard
from Components.ActionMap import ActionMap
from Components.Sources.Event import Event
from Screens.EventView import EventViewBase
from ServiceReference import ServiceReference
from Screens.EpgSelection import EPGSelection
from Components.EpgList import EPGList, EPG_TYPE_SINGLE
from Components.Sources.ServiceEvent import ServiceEvent
from Components.config import ConfigText
from enigma import eTimer, getDesktop, eServiceCenter, eServiceReference, ePoint, eSize
from Tools.Directories import resolveFilename, SCOPE_PLUGINS, fileExists
import os
import re
import json
import urllib.request
import urllib.parse
import urllib.error
import shutil
import threading
from threading import Thread
import requests
from multiprocessing.pool import ThreadPool
try:
    from PIL import Image
except ImportError:
    import Image
import linecache
from future import standard_library
standard_library.install_aliases()
from past.utils import old_div
from . import _
from .movie import Movie
from .extra import ZELimdbExtraInfo
from .ZELMessage import ZELMessage
from . import trailer as TRAILER
""",
}


@both
def test_a_replaced_import_hook_sees_the_import_statements_as_python_makes_them(run_fresh, module):
    """Under a hook that records its calls, serves a module that is not installed (cchardet) and
    wraps others (requests; urllib for "import urllib.request"): the module's import makes the
    very calls the same statements make in Python, and binds what the hook returns. The layer's
    own imports (from the import machinery's frame) never reach the hook."""
    got = run_child(run_fresh, module, """
        import builtins, types
        STATEMENTS = %r
        PEER = PACKAGE + ".peer"
        real = builtins.__import__
        def wrapper_of(name):
            wrapper = types.ModuleType(name)
            vars(wrapper).update(vars(real(name)))
            return wrapper
        served = {"cchardet": types.ModuleType("cchardet"), "requests": wrapper_of("requests")}
        served["urllib.request"] = served["urllib.parse"] = served["urllib.error"] = served["urllib"] = wrapper_of("urllib")
        # What the statements import is imported first, so that the hook sees no import made
        # by a module's own first loading (an extension's set-up importing what it uses).
        first = types.ModuleType(PACKAGE + ".first")
        first.__package__ = PACKAGE
        exec(STATEMENTS, vars(first))
        sys.modules.pop("cchardet", None)
        calls = {NAME: [], PEER: [], "importlib._bootstrap": []}
        def hook(name, globals=None, locals=None, fromlist=(), level=0):
            where = globals.get("__name__") if isinstance(globals, dict) else None
            if where in calls:
                calls[where].append([name, "globals" if locals is globals else repr(locals),
                                     None if fromlist is None else [type(fromlist).__name__, *fromlist], level])
            if name in served and not fromlist:
                return served[name]
            return real(name, globals, locals, fromlist, level)
        builtins.__import__ = hook
        m = importlib.import_module(NAME)
        peer = types.ModuleType(PEER)
        peer.__package__ = PACKAGE
        exec(STATEMENTS, vars(peer))
        builtins.__import__ = real
        bound = lambda mod: [k for k in ("cchardet", "requests", "urllib") if getattr(mod, k, None) is served[k]]
        print(json.dumps({"ours": calls[NAME], "python": calls[PEER], "from_the_machinery": calls["importlib._bootstrap"],
                          "ours_bound": bound(m), "python_bound": bound(peer)}))
    """ % STATEMENTS[module])
    assert got["ours"] == got["python"]
    assert got["from_the_machinery"] == []
    assert got["ours_bound"] == got["python_bound"] == {"main": ["cchardet", "requests"],
                                                       "plugin": ["requests", "urllib"]}[module]
