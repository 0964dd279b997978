"""An error leaving one of our functions, or a class statement made by ClassBuilder, carries a
traceback entry naming it (qualified name, a file name naming the module, line 1), placed as a
Python function's frame would be; the exception, its chained exceptions and sys.exc_info are
the same as through the same function written in Python."""
import json
import sys
import traceback

import pytest

import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)
from support.file_manager import open_screen

OURS = "<native _pyglue_selftest>"


def entries(exc):
    """(name, file, line) of each traceback entry after the test's own frame."""
    return [(f.name, f.filename, f.lineno) for f in traceback.extract_tb(exc.__traceback__)[1:]]


def ours(*names):
    return [(n, OURS, 1) for n in names]


def boom():
    raise KeyError("boom")


def call_through(fn):
    """The Python function that sg.call_through stands for."""
    return fn()


@pytest.mark.parametrize("call, expected", [
    # A C++ exception, translated: the function's entry alone.
    (lambda: sg.throw_cpp(), ours("throw_cpp")),
    # A Python error raised inside: our entry, then the callee's.
    (lambda: sg.call_through(boom), ours("call_through") + [("boom", __file__, boom.__code__.co_firstlineno + 1)]),
    # Methods by their qualified name, through Python and run directly from C++ (add_via runs add).
    (lambda: sg.Probe().add("x"), ours("Probe.add")),
    (lambda: sg.Counter().add_via("x"), ours("Counter.add_via", "Counter.add")),
    # An error of the argument binding comes before the body: no entry, as for a Python function.
    (lambda: sg.Probe().add(zz=1), []),
    (lambda: sg.throw_cpp(1), []),
], ids=["cpp", "python-inside", "method", "direct-method", "binding", "binding-positional"])
def test_an_error_leaving_our_function_carries_its_entry(call, expected):
    with pytest.raises(Exception) as caught:
        call()
    # The caller's line comes first (the lambda's), then ours and what it called.
    assert entries(caught.value)[0][0] == "<lambda>"
    assert entries(caught.value)[1:] == expected


def test_the_entry_prints_as_a_frame_without_source():
    with pytest.raises(KeyError) as caught:
        sg.call_through(boom)
    text = "".join(traceback.format_exception(caught.value))
    assert '  File "<native _pyglue_selftest>", line 1, in call_through\n  File "%s"' % __file__ in text
    frame = caught.value.__traceback__.tb_next.tb_frame
    assert frame.f_code.co_qualname == "call_through" and frame.f_globals["__name__"] == "_pyglue_selftest"
    assert frame.f_back is sys._getframe()


def _raise_while_handling():
    try:
        raise ValueError("handled in the callee")
    except ValueError:
        raise KeyError("raised while handling")


def _raise_from():
    raise KeyError("with a cause") from OSError("cause")


def _raise_from_none():
    try:
        raise ValueError("hidden")
    except ValueError:
        raise KeyError("context suppressed") from None


@pytest.mark.parametrize("callee", [boom, _raise_while_handling, _raise_from, _raise_from_none])
def test_the_exception_chain_and_exc_info_are_those_of_python(callee):
    """Through ours and through the same function in Python, called while the caller handles an
    exception: the same object is caught, with the same chain and flags, and the handled
    exception is the same afterwards; ours has its entry where Python's function has its own."""

    def observe(through):
        handled = RuntimeError("handled by the caller")
        try:
            raise handled
        except RuntimeError:
            try:
                through(callee)
            except KeyError as e:
                caught = e
            after = sys.exc_info()[1]
        chain = caught.__context__
        return {"handled_after": after is handled,
                "context": type(chain).__name__, "context_is_handled": chain is handled,
                "context_of_context": type(getattr(chain, "__context__", None)).__name__,
                "cause": repr(caught.__cause__), "suppress": caught.__suppress_context__,
                "names": [e[0] for e in entries(caught)]}

    python, native = observe(call_through), observe(sg.call_through)
    assert python["names"][0] == "call_through"
    assert native == python


def test_at_the_recursion_limit_the_error_stays_a_recursion_error():
    def down():
        return sg.call_through(down)

    for _ in range(2):   # and the interpreter goes on as before
        with pytest.raises(RecursionError) as caught:
            down()
        names = [e[0] for e in entries(caught.value)]
        assert names[:4] == ["down", "call_through", "down", "call_through"]
    with pytest.raises(RecursionError) as caught:
        sg.Counter().recurse()
    assert [e[0] for e in entries(caught.value)][:2] == ["Counter.recurse"] * 2
    assert sg.call_through(lambda: "still calls") == "still calls"


def test_at_the_recursion_limit_what_leaves_ours_is_what_was_raised_in_it():
    """Where the entry's frame cannot run (the limit reached), the error goes on as itself, not
    as the frame's own RecursionError."""
    seen, same = [], []

    def down():
        before = len(seen)
        try:
            return sg.call_recording(down, seen)
        except RecursionError as e:
            if len(seen) > before:   # else the call was refused before its body ran
                same.append(e is seen[-1])
            raise

    def one_deeper():
        return down()

    # From two depths, so that the limit is met once by a call of ours and once by a frame.
    for start in (down, one_deeper):
        with pytest.raises(RecursionError):
            start()
    assert same and all(same)


class _Hooked:
    def __init_subclass__(cls, **kw):
        raise ValueError("refused " + cls.__name__)


class _FailingLog(list):
    def append(self, item):
        raise LookupError("no " + item)


@pytest.mark.parametrize("bases, log, error, last", [
    ((_Hooked,), [], ValueError, "__init_subclass__"),   # the class made, its base's hook failing
    ((), _FailingLog(), LookupError, "append"),          # a default evaluated in the body failing
], ids=["hook", "default"])
def test_a_failing_class_statement_has_the_entry_of_the_class(bases, log, error, last):
    with pytest.raises(error) as caught:
        sg.class_statement("Made", bases, log)
    names = [e[0] for e in entries(caught.value)]
    assert names[:2] == ["class_statement", "Made"] and names[-1] == last
    assert entries(caught.value)[1] == ("Made", OURS, 1)


def test_a_screen_key_of_main_failing_names_the_method(host, tmp_path):
    (tmp_path / "left").mkdir()
    (tmp_path / "right").mkdir()
    scr = open_screen(host, str(tmp_path / "left") + "/", str(tmp_path / "right") + "/")

    def broken():
        raise OSError("pane gone")
    scr["list_right"].getCurrentDirectory = broken
    with pytest.raises(OSError) as caught:
        host.press("right")
    found = [(f.name, f.filename) for f in traceback.extract_tb(caught.value.__traceback__)]
    main_file = "<native Plugins.SystemPlugins.FileManagerZEL.main>"
    assert ("ZELmain.keyRight", main_file) in found and found[-1][0] == "broken"
    # The key map's call comes before ours, as the caller of a Python method does.
    assert found.index(("ZELmain.keyRight", main_file)) > [f[0] for f in found].index("press")


def test_a_failing_class_statement_of_main_names_the_class(run_fresh):
    proc = run_fresh("""
import importlib, json, traceback
import standin
import Components.config
from Screens.Screen import Screen
NAME = "Plugins.SystemPlugins.FileManagerZEL.main"
def hook(cls, **kw):
    if cls.__module__ == NAME and cls.__qualname__ == "ZELPreviewImageFile":
        raise RuntimeError("refused")
Screen.__init_subclass__ = classmethod(hook)
try:
    importlib.import_module(NAME)
except RuntimeError as e:
    print(json.dumps([(f.name, f.filename) for f in traceback.extract_tb(e.__traceback__)]))
""")
    assert proc.returncode == 0, proc.stderr
    found = [tuple(f) for f in json.loads(proc.stdout.strip().splitlines()[-1])]
    assert found[-2:] == [("ZELPreviewImageFile", "<native Plugins.SystemPlugins.FileManagerZEL.main>"),
                          ("hook", "<string>")]
