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
