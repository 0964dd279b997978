"""Calls into and out of `main` and `plugin` behave as the Python modules' would: a method
replaced on the class (by a descriptor) is the one a C++ method's call reaches, a replaced
builtins.__import__ sees the run-time imports, keyword names must be texts, their functions
serve other code as Python's do (weak references, attributes, copy, pickle), and a module
loaded in a subinterpreter neither works wrongly there nor breaks the main interpreter."""
import builtins
import copy
import json
import pickle
import textwrap
import weakref

import pytest

from support.file_manager import main_module, open_screen

PLUGIN = "Plugins.Extensions.IMDbZEL.plugin"
MAIN = "Plugins.SystemPlugins.FileManagerZEL.main"


def plugin_module():
    import importlib
    return importlib.import_module(PLUGIN)


class InstanceOnly:
    """A class attribute that gives the class's own function on the class, but a recorder on
    an instance: only a lookup through the instance, as Python's, finds the recorder."""

    def __init__(self, original):
        self.original = original
        self.calls = []

    def __get__(self, obj, cls=None):
        if obj is None:
            return self.original.__get__(None, cls)
        return lambda *args: self.calls.append(args)


@pytest.fixture
def replace_on_class():
    replaced = []

    def replace(cls, name):
        original = vars(cls)[name]
        d = InstanceOnly(original)
        setattr(cls, name, d)
        replaced.append((cls, name, original))
        return d

    yield replace
    for cls, name, original in reversed(replaced):
        setattr(cls, name, original)


def test_main_a_method_replaced_by_a_descriptor_is_what_ok_calls(host, tmp_path, replace_on_class):
    (tmp_path / "left" / "folder").mkdir(parents=True)
    (tmp_path / "right").mkdir()
    screen = open_screen(host, str(tmp_path / "left") + "/", str(tmp_path / "right") + "/")
    refresh = replace_on_class(main_module().ZELmain, "doRefresh")
    screen.ACTIVE_LIST.moveToIndex(1)  # the row of "folder"
    screen.ok()
    assert refresh.calls == [()]


def test_plugin_a_method_replaced_by_a_descriptor_is_what_the_arrow_keys_call(replace_on_class):
    cls = plugin_module().ZELimdbMoiveInfo
    frame = replace_on_class(cls, "frame")
    screen = cls.__new__(cls)
    screen.indexSelection1 = 2
    screen.key_up()
    screen.key_left()
    assert frame.calls == [(), ()]


@pytest.fixture
def import_calls(monkeypatch):
    """builtins.__import__ replaced by one that records what it is asked, then imports."""
    calls = []
    original = builtins.__import__

    def recording_import(name, globals=None, locals=None, fromlist=(), level=0):
        calls.append((name, (globals or {}).get("__name__"), locals, fromlist, level))
        return original(name, globals, locals, fromlist, level)

    monkeypatch.setattr(builtins, "__import__", recording_import)
    return calls


def test_main_run_time_imports_go_through_a_replaced_import_hook(host, tmp_path, import_calls):
    (tmp_path / "left").mkdir()
    (tmp_path / "right").mkdir()
    screen = open_screen(host, str(tmp_path / "left") + "/", str(tmp_path / "right") + "/")
    del import_calls[:]
    screen.restartMe()
    host.run_pending()
    assert ("restart", MAIN, None, ("restartModule",), 1) in import_calls


def test_plugin_run_time_imports_go_through_a_replaced_import_hook(import_calls):
    cls = plugin_module().ZELimdbMoiveInfo
    opened = []

    class Session:
        def open(self, *args):
            opened.append(args)

    screen = cls.__new__(cls)
    screen.session = Session()
    screen.traka, screen.indexSelection1 = "down", 5
    screen.tmbdID, screen.mTitle, screen.mType = "11", "Film", "movie"
    screen.keyOK()
    assert ("jos", PLUGIN, None, ("ZELimdbJos",), 1) in import_calls
    assert [args[0].__name__ for args in opened] == ["ZELimdbJos"]


@pytest.mark.parametrize("call", [
    lambda: main_module().truncatePath("/a/b/", None, **{1: 2}),
    lambda: plugin_module().Plugins(**{1: 2}),
    lambda: plugin_module().Plugins(**{"path": "/x", 2: 3}),
], ids=["main: named parameters", "plugin: **kwargs", "plugin: a text key, then another"])
def test_keyword_names_must_be_texts(call):
    with pytest.raises(TypeError) as e:
        call()
    assert str(e.value) == "keywords must be strings"


def python_function(path, label):
    return path


class PythonScreen:
    def keyDown(self):
        return None


@pytest.mark.parametrize("function", [
    lambda: python_function,
    lambda: main_module().truncatePath,
    lambda: main_module().ZELmain.keyDown,
    lambda: plugin_module().findres,
    lambda: PythonScreen.keyDown,
], ids=["Python function", "main: module function", "main: method", "plugin: module function", "Python method"])
def test_functions_serve_other_code_as_python_s_do(function):
    f = function()
    assert weakref.ref(f)() is f
    assert copy.copy(f) is f and copy.deepcopy([f])[0] is f
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        assert pickle.loads(pickle.dumps(f, protocol)) is f, protocol
    try:
        f.kept_by_a_framework = 1
        assert vars(f) == {"kept_by_a_framework": 1}
    finally:
        f.__dict__ = {}


def test_main_a_screen_method_is_kept_weakly(host, tmp_path):
    (tmp_path / "left").mkdir()
    (tmp_path / "right").mkdir()
    screen = open_screen(host, str(tmp_path / "left") + "/", str(tmp_path / "right") + "/")
    kept = weakref.WeakMethod(screen.keyDown)
    assert kept() == screen.keyDown and kept().__func__ is main_module().ZELmain.keyDown
    assert kept()() is None


SUBINTERPRETER = """
import json, sys
import standin
try:
    import _interpreters as interpreters          # Python 3.13
    new = lambda: interpreters.create("legacy")
except ImportError:
    import _xxsubinterpreters as interpreters     # Python 3.11
    new = interpreters.create
interp = new()
interpreters.run_string(interp, '''
import standin, Components.config
try:
    import {name}
    outcome = "imported"
except ImportError as e:
    outcome = "ImportError: " + str(e)
with open({report!r}, "w") as f:
    f.write(outcome)
''')
interpreters.destroy(interp)
import Components.config
import {name} as m
with open({report!r}) as f:
    inside = f.read()
print(json.dumps({{"inside": inside, "works": m.{probe}}}))
"""


@pytest.mark.parametrize("name, probe, works", [
    (MAIN, "truncatePath.__name__", "truncatePath"),
    (PLUGIN, "findres('a', 'b')", ""),
])
def test_a_subinterpreter_is_refused_and_the_main_interpreter_still_imports(run_fresh, tmp_path, name, probe,
                                                                           works):
    report = tmp_path / "inside.txt"
    proc = run_fresh(textwrap.dedent(SUBINTERPRETER).format(name=name, report=str(report), probe=probe))
    assert proc.returncode == 0, proc.stderr
    got = json.loads(proc.stdout.strip().splitlines()[-1])
    assert got["inside"] == ("ImportError: module %s cannot be loaded in a subinterpreter: "
                             "it runs in the main interpreter only" % name)
    assert got["works"] == works
