"""The C++ layer over the stable C API, through its test module."""
import gc
import inspect
import re
import subprocess
import sys
import threading
import time
import traceback

import pytest

import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)


@pytest.mark.parametrize("args, kwargs, bound", [
    ((1,), {}, (1, 2, (), 3, {})),
    ((1, 5, 6, 7), {"c": 9, "z": 1}, (1, 5, (6, 7), 9, {"z": 1})),
    ((), {"a": 1, "b": 4}, (1, 4, (), 3, {})),
])
def test_arguments_bind_like_python(args, kwargs, bound):
    assert sg.bind_probe(*args, **kwargs) == bound


@pytest.mark.parametrize("args, kwargs, message", [
    ((), {}, "bind_probe() missing 1 required positional argument: 'a'"),
    ((1,), {"a": 2}, "bind_probe() got multiple values for argument 'a'"),
])
def test_binding_errors(args, kwargs, message):
    with pytest.raises(TypeError) as err:
        sg.bind_probe(*args, **kwargs)
    assert str(err.value) == message


def test_defaults_are_evaluated_once_by_python():
    assert sg.human_size_probe(5, u="X") == (5, 0, 1024, "X", ["", "Ki", "Mi", "Gi", "Ti", "Pi", "Ei", "Zi", "Yi"])
    assert str(inspect.signature(sg.human_size_probe)).startswith("(n, pow=0, b=1024, u='B', pre=")
    first = sg.append_default(1)
    assert sg.append_default(2) is first and first == [1, 2]
    with pytest.raises(TypeError, match="unexpected keyword argument 'zz'"):
        sg.human_size_probe(1, zz=2)


def _bound_order(signature, env):
    """The lambda of a parameter list returning its parameters in the layer's bound order:
    positional, keyword-only, *args, **kwargs."""
    code = eval("lambda %s: None" % signature, dict(env)).__code__
    n = code.co_argcount + code.co_kwonlyargcount
    names = list(code.co_varnames[:n])
    star = code.co_varnames[n:n + bool(code.co_flags & 4) + bool(code.co_flags & 8)]
    return "lambda %s: (%s)" % (signature, "".join(x + ", " for x in names + list(star)))


SIGNATURES = [
    "", "a", "a, b", "a, b=2", "self, n, pow=0, b=1024", "a=-1, b=2.5, c=1e3, d=.5",
    "a='x', b=\"y z\", c='', d=None, e=True, f=False", "a=[], b={}, c=()",
    "a, *args", "a, **kwargs", "a, *args, b, c=3, **kw", "a, *, k", "a, *, k=1, j", "*args, **kwargs",
    "a=K + 1, b=[K] * 2, c='a' 'b', d='\\n', e=(1, 2), f={'k': [1, 2]}", "a, b=1,",
    "self, session, naslov=_text('Title')",
    "a=['', 'Ki'], b=[None, 1, -2.5, 'x',], c=[[]], d=[K], e=['a' 'b'], f=['\\n']",
    "a=str(5), b=len('abc'), c=_text( 'x' ), d=_text('a' 'b'), e=_text(str(K))",
]
CALLS = [((), {}), ((1,), {}), ((1, 2), {}), ((1, 2, 3, 4), {}), ((1,), {"b": 5}), ((), {"a": 1, "k": 2}),
         ((1,), {"k": 2, "j": 3}), ((1,), {"zz": 0}), ((1,), {"a": 2}), ((1, 2), {"kw": 1, "x": 2})]


@pytest.mark.parametrize("signature", SIGNATURES)
def test_parameter_lists_bind_and_show_like_python(signature):
    env = {"K": 4, "_text": lambda s: "<" + s + ">"}
    made = sg.make_function(signature, env)
    peer = eval(_bound_order(signature, env), dict(env))
    assert str(inspect.signature(made)) == str(inspect.signature(peer))
    assert made.__defaults__ == peer.__defaults__
    assert made.__kwdefaults__ == peer.__kwdefaults__
    assert made.__code__.co_argcount == peer.__code__.co_argcount
    for args, kwargs in CALLS:
        try:
            expected = peer(*args, **kwargs)
        except TypeError as e:
            with pytest.raises(TypeError) as err:
                made(*args, **kwargs)
            # Python 3.13 adds a spelling suggestion to an unknown keyword; the layer names the
            # keyword as every version does.
            python_words = re.sub(r"\. Did you mean '\w+'\?$", "", str(e).split("() ", 1)[1])
            assert str(err.value).split("() ", 1)[1] == python_words, (args, kwargs)
        else:
            assert made(*args, **kwargs) == expected, (args, kwargs)


def test_defaults_are_made_once_and_shared_by_calls():
    made = sg.make_function("x, acc=[], d={}, *, kw=[]", {})
    first = made(1)
    # Another function of the same list has defaults of its own.
    other = sg.make_function("x, acc=[], d={}, *, kw=[]", {})
    assert other(1)[1] is not first[1] and other.__kwdefaults__["kw"] is not first[3]
    assert str(inspect.signature(other)) == "(x, acc=[], d={}, *, kw=[])"
    assert made(2)[1] is first[1] and made(3)[2] is first[2] and made(4)[3] is first[3]
    assert made.__defaults__[0] is first[1] and made.__kwdefaults__["kw"] is first[3]
    # A default evaluated by Python is also evaluated once, when the function is made.
    calls = []
    env = {"f": lambda: calls.append(1) or len(calls)}
    made = sg.make_function("a=f(), b=f()", env)
    assert made() == (1, 2) and made() == (1, 2) and calls == [1, 1]
    # So is a name called on a constant, looked up as Python looks it up (globals, then
    # builtins): at every function made, once.
    env = {"_": lambda text: calls.append(text) or text.upper()}
    made = sg.make_function("a, b=_('x'), c=len('ab')", env)
    other = sg.make_function("a, b=_('x'), c=len('ab')", env)
    assert made(0) == (0, "X", 2) and other(0) == (0, "X", 2) and calls == [1, 1, "x", "x"]
    env["len"] = lambda text: "own"
    assert sg.make_function("a, b=_('x'), c=len('ab')", env)(0)[2] == "own"
    # A list of constants: a list of its own for each function, shared by that one's calls.
    made = sg.make_function("pre=['', 'Ki']", {})
    other = sg.make_function("pre=['', 'Ki']", {})
    assert made()[0] == ["", "Ki"] and made()[0] is made()[0] and other()[0] is not made()[0]
    assert type(made.__defaults__[0]) is list


@pytest.mark.parametrize("signature, error", [
    ("a, a", SyntaxError), ("a=1, b", SyntaxError), ("*", SyntaxError), ("**kw, a", SyntaxError),
    ("a, *b, *c", SyntaxError), ("1a", SyntaxError), ("class", SyntaxError), ("a=", SyntaxError),
    ("a=(1", SyntaxError), ("a, , b", SyntaxError), ("a=undefined_name", NameError), ("a=1/0", ZeroDivisionError),
    ("a=undefined_name('x')", NameError), ("a=len(5)", TypeError),
])
def test_bad_parameter_lists_fail_as_in_python(signature, error):
    with pytest.raises(error):
        sg.make_function(signature, {})


def test_calls_pass_positional_and_keyword_arguments():
    assert sg.call_with_kwargs(lambda *a, **k: (a, k)) == ((1, "two"), {"cached": True, "path": "/x"})


def test_python_error_passes_through_with_type_value_and_traceback():
    err = OSError(2, "nope")

    def boom():
        raise err

    with pytest.raises(OSError) as caught:
        sg.call_through(boom)
    assert caught.value is err
    frames = [f.name for f in traceback.extract_tb(caught.value.__traceback__)]
    assert "boom" in frames
    assert sg.catch_and_describe(boom) == ("FileNotFoundError: [Errno 2] nope", True)


def test_a_dropped_error_is_never_described():
    described = []

    class Quiet(Exception):
        def __str__(self):
            described.append(1)
            return "quiet"

    def fail():
        raise Quiet()

    sg.catch_and_drop(fail)
    assert described == []
    assert sg.catch_and_describe(fail) == ("Quiet: quiet", False)


def test_functions_show_their_type_to_the_garbage_collector():
    assert type(sg.bind_probe) in gc.get_referents(sg.bind_probe)


def test_cpp_exceptions_become_python_errors():
    with pytest.raises(RuntimeError, match="plain C\\+\\+ failure"):
        sg.throw_cpp()
    with pytest.raises(ValueError, match="^bad$"):
        sg.raise_value_error("bad")


def test_a_null_reference_as_a_value_is_a_clear_error(run_fresh):
    # In a child: before this was caught, a null positional argument crashed the interpreter.
    proc = run_fresh("""
import _pyglue_selftest as sg
class Holder:
    x = 1
for where in ["positional", "keyword", "tuple", "list", "dict", "attribute"]:
    try:
        sg.pass_null(where, Holder)
    except SystemError as e:
        print(where, "|", e)
""")
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.splitlines() == [
        "positional | null reference as argument 2 of a call",
        "keyword | null reference as keyword argument 'x' of a call",
        "tuple | null reference as item 1 of a tuple",
        "list | null reference as item 0 of a list",
        "dict | null reference as the value of 'k' in a dict",
        "attribute | null reference as the value of attribute 'x'",  # not a deletion
    ]


def test_conversions():
    assert sg.roundtrip() == ("žluť", 42, 2.5, True, None, [1, 2], {"k": "v"}, b"a\0b", 2**64 - 1, -2**63)
    assert sg.text_of("žluť") == ("žluť", "'žluť'", 6)
    undecodable = b"caf\xe9".decode("utf-8", "surrogateescape")  # a file name in Latin-1
    assert sg.as_text(undecodable) == undecodable
    with pytest.raises(TypeError):
        sg.as_text(3)


def test_items_and_attributes():
    class Holder(dict):
        pass
    h = Holder()
    assert sg.items_and_attrs(h) == ("value", True, False, "fallback", 1)
    assert h.flag is True


def test_class_methods_bind_and_private_names_are_mangled():
    p = sg.Probe(3)
    assert p.add(2) == 5 and p.add(n=1, twice=True) == 7
    assert sg.Probe.kind == "probe" and sg.Probe.twice(4) == 8
    assert "_Probe__onClose" in sg.Probe.__dict__ and "__onClose" not in sg.Probe.__dict__
    p.onClose[0]()
    assert p.closed is True
    assert inspect.ismethod(p.add) and p.add.__self__ is p
    assert sg.Probe.add.__qualname__ == "Probe.add" and sg.Probe.__module__ == "_pyglue_selftest"
    assert repr(sg.Probe.add) == "<function Probe.add>" and sg.Probe.add.__name__ == "add"
    assert sg.Probe.__dict__["_Probe__onClose"].__name__ == "__onClose"
    with pytest.raises(TypeError, match=r"^Probe\.add\(\) got an unexpected keyword argument 'zz'$"):
        p.add(zz=1)
    assert p.read_global("__name__") == "_pyglue_selftest"
    with pytest.raises(NameError):
        p.read_global("no_such_name")
    assert isinstance(p, dict)


def test_a_method_calling_a_method_of_its_object_honours_overrides():
    p = sg.Probe(1)
    assert p.add_via(2) == 3 and p.value == 3
    assert p.twice_via(4) == 8  # a staticmethod: called without the object

    class Overriding(sg.Probe):
        def add(self, n=1, *, twice=False):
            return ("subclass", n)
    assert Overriding().add_via(5) == ("subclass", 5)

    p.add = lambda n: ("instance", n)
    assert p.add_via(6) == ("instance", 6)

    seen = []

    class Watched(sg.Probe):
        def __getattribute__(self, name):
            seen.append(name)
            return super().__getattribute__(name)
    w = Watched(1)
    assert w.add_via(1) == 2 and "add" in seen

    class Later(sg.Probe):
        pass
    q = Later(1)
    assert q.add_via(1) == 2
    Later.add = lambda self, n: ("patched", n)
    assert q.add_via(1) == ("patched", 1)

    with pytest.raises(RecursionError):
        p.recurse()


@pytest.mark.parametrize("cls, name, mangled", [
    ("ZELmain", "__onClose", "_ZELmain__onClose"),
    ("_Private", "__x", "_Private__x"),
    ("ZELmain", "__init__", "__init__"),
    ("ZELmain", "_single", "_single"),
])
def test_mangle(cls, name, mangled):
    assert sg.mangle(cls, name) == mangled


def test_calls_do_not_leak_references():
    marker = object()
    before = sys.getrefcount(marker)
    for _ in range(1000):
        sg.bind_probe(marker, b=marker)
        sg.call_through(lambda: marker)
        try:
            sg.call_through(lambda: 1 / 0)
        except ZeroDivisionError:
            pass
    gc.collect()
    assert sys.getrefcount(marker) == before


def test_imports_missing_name_is_import_error():
    (join,) = sg.import_names("os.path", ["join"])
    assert join("a", "b") == "a/b"
    with pytest.raises(ImportError, match="cannot import name 'nope'"):
        sg.import_names("os.path", ["nope"])


@pytest.fixture
def package(tmp_path, monkeypatch):
    """A package `benchpkg` with a name, a submodule imported and one not yet imported."""
    root = tmp_path / "benchpkg"
    (root / "inner").mkdir(parents=True)
    (root / "__init__.py").write_text("x = 1\n__all__ = ['x', 'later']\n")
    (root / "loaded.py").write_text("y = 2\n_hidden = 1\nstar_only = 5\n")
    (root / "later.py").write_text("z = 3\n")
    (root / "inner" / "__init__.py").write_text("")
    monkeypatch.syspath_prepend(str(tmp_path))
    import benchpkg.inner
    import benchpkg.loaded  # noqa: F401
    yield "benchpkg"
    for name in [m for m in sys.modules if m == "benchpkg" or m.startswith("benchpkg.")]:
        del sys.modules[name]


def test_relative_imports_give_what_the_import_statement_gives(package):
    inner = {"__package__": "benchpkg.inner", "__name__": "benchpkg.inner.mod"}
    top = {"__package__": "benchpkg", "__name__": "benchpkg.mod"}
    assert sg.import_names_in(top, "", ["x"], 1) == (1,)
    assert sg.import_names_in(top, "loaded", ["y"], 1) == (2,)
    assert sg.import_names_in(inner, "loaded", ["y"], 2) == (2,)
    # A submodule not imported yet is imported, as "from . import later" does.
    (later,) = sg.import_names_in(top, "", ["later"], 1)
    assert later.z == 3 and sys.modules["benchpkg.later"] is later
    with pytest.raises(ImportError, match="cannot import name 'nope' from 'benchpkg'"):
        sg.import_names_in(top, "", ["nope"], 1)
    with pytest.raises(ImportError, match="beyond top-level package"):
        sg.import_names_in(top, "", ["x"], 2)
    with pytest.raises(ImportError, match="no known parent package"):
        sg.import_names_in({"__name__": "alone"}, "", ["x"], 1)


def test_a_replaced_import_hook_still_sees_imports(package, monkeypatch):
    import builtins
    seen = []
    real = builtins.__import__

    def hook(name, *args, **kwargs):
        seen.append(name)
        return real(name, *args, **kwargs)

    monkeypatch.setattr(builtins, "__import__", hook)
    assert sg.import_module("benchpkg.loaded").y == 2 and seen == ["benchpkg.loaded"]
    assert sg.import_names_in({"__package__": "benchpkg"}, "", ["x"], 1) == (1,)


def test_a_table_of_import_statements_binds_what_python_binds(package, tmp_path):
    # benchpkg.swap, when imported, puts another module in the place of benchpkg.loaded.
    (tmp_path / "benchpkg" / "swap.py").write_text(
        "import sys, types\nsys.modules['benchpkg.loaded'] = types.SimpleNamespace(y=99)\n")
    g = {"__package__": "benchpkg.inner", "__name__": "benchpkg.inner.mod"}
    sg.import_statements(g, [
        ("benchpkg", ["x"], 0), ("loaded", ["y as why", "y"], 2), ("", ["later as again"], 2), ("os", [], 0),
        ("benchpkg.loaded", ["*"], 0), ("benchpkg.loaded", ["y as first"], 0),
        ("benchpkg", ["swap"], 0), ("benchpkg.loaded", ["y as second"], 0),
    ])
    import os
    assert (g["x"], g["why"], g["y"], g["again"].z, g["os"], g["first"], g["second"]) == (1, 2, 2, 3, os, 2, 99)
    assert g["star_only"] == 5 and "_hidden" not in g
    # The names are bound as the import statement binds them: interned strs.
    assert all(sys.intern(k) is k for k in g)
    # A package's "*" imports the submodules its __all__ names, as Python's does.
    del sys.modules["benchpkg.later"], sys.modules["benchpkg"].later
    star = {}
    sg.import_statements(star, [("benchpkg", ["x"], 0), ("benchpkg", ["*"], 0)])
    assert star["later"].z == 3 and sorted(star) == ["later", "x"]
    with pytest.raises(ImportError, match="cannot import name 'nope' from 'benchpkg'"):
        sg.import_statements({}, [("benchpkg", ["x"], 0), ("benchpkg", ["x", "nope"], 0)])


@pytest.mark.parametrize("text", ["plain", "with blank", "it's", "$(touch x)", "-rf", "a;b", "žluť", ""])
def test_shell_quote_keeps_one_argument(text, tmp_path):
    quoted = sg.shell_quote(text)
    out = subprocess.run("printf '%s' " + quoted, shell=True, capture_output=True, cwd=tmp_path)
    assert out.stdout.decode() == text
    assert list(tmp_path.iterdir()) == []


def test_run_shell_reads_both_outputs_without_deadlock():
    status, out, err = sg.run_shell("echo hi; echo err >&2; exit 3")
    assert (status, out, err) == (3, b"hi\n", b"err\n")
    # More than a pipe buffer on the error output while standard output stays open.
    status, out, err = sg.run_shell("head -c 300000 /dev/zero >&2; echo done")
    assert status == 0 and out == b"done\n" and len(err) == 300000


def test_blocking_waits_release_the_gil():
    ticks = []
    stop = time.monotonic() + 0.3

    def spin():
        while time.monotonic() < stop:
            ticks.append(1)
            time.sleep(0.01)

    t = threading.Thread(target=spin)
    t.start()
    sg.sleep(0.3)
    sg.run_shell("sleep 0.1")
    t.join()
    assert len(ticks) > 5


def test_worker_hands_its_result_to_the_interface_thread(host):
    got = []

    def on_ui(worker_name):
        got.append((worker_name, threading.current_thread() is threading.main_thread()))

    thread = sg.start_worker("refresh", 0.2, on_ui)
    assert thread.name == "refresh"
    assert got == []  # the worker is still sleeping; nothing ran on the interface thread yet
    host.run_until(lambda: got, timeout=5)
    assert got == [("refresh", True)]
    thread.join(2)
    # Once the last worker has ended and its work is done, the hand-off timer stops.
    host.run(0.1)
    assert not thread.is_alive()
    assert host.standin.loop.next_due() is None


@pytest.mark.filterwarnings("ignore::pytest.PytestUnhandledThreadExceptionWarning")
@pytest.mark.filterwarnings("ignore::pytest.PytestUnraisableExceptionWarning")
@pytest.mark.parametrize("failure", ["int", "the timer cannot start"])
def test_a_failed_worker_still_lets_the_hand_off_timer_stop(host, failure):
    if failure == "the timer cannot start":
        real = sys.modules.pop("enigma")
        sys.modules["enigma"] = None  # the import fails
        try:
            with pytest.raises(ImportError):
                sg.start_worker("never", 0, print)
        finally:
            sys.modules["enigma"] = real
    got = []
    thread = sg.start_worker("w", 0.05, got.append, "int" if failure == "int" else "")
    host.run_until(lambda: got, timeout=5)
    thread.join(5)
    host.run(0.1)
    assert host.standin.loop.next_due() is None


def test_errors_of_workers_and_hand_offs_are_unraisable(host, monkeypatch):
    seen = []
    monkeypatch.setattr(sys, "unraisablehook", lambda u: seen.append((u.exc_type, str(u.exc_value), u.object)))
    for kept in ("last_value", "last_traceback", "last_exc"):
        monkeypatch.delattr(sys, kept, raising=False)

    def fail(name):
        raise KeyError(name)

    workers = [sg.start_worker("posted", 0, fail), sg.start_worker("error", 0, print, "error"),
               sg.start_worker("int", 0, print, "int")]
    host.run_until(lambda: len(seen) == 3, timeout=5)
    for w in workers:
        w.join(5)
    by_text = {text: (kind, where) for kind, text, where in seen}
    assert by_text["'posted'"] == (KeyError, fail)
    assert by_text["the body failed"] == (ValueError, workers[1])
    assert by_text["unknown C++ exception"] == (SystemError, workers[2])
    # Nothing keeps the failing frames (and the screens they hold) alive.
    assert [k for k in ("last_value", "last_traceback", "last_exc") if hasattr(sys, k)] == []


def test_a_system_exit_in_a_handed_over_call_does_not_end_the_process(run_fresh):
    proc = run_fresh("""
import sys, standin
import _pyglue_selftest as sg
seen = []
sys.unraisablehook = lambda u: seen.append(u.exc_type.__name__)
def leave(name):
    raise SystemExit(3)
sg.start_worker("w", 0, leave).join(5)
standin.run_until(lambda: seen, 5)
print("still running after", seen)
""")
    assert (proc.returncode, proc.stdout) == (0, "still running after ['SystemExit']\n"), proc.stderr


# A worker that waits while the interpreter finalises: an object whose __del__ sleeps at exit
# releases the GIL in the middle of finalisation, so the worker's wait ends then.
EXIT_WHILE_WAITING = """
import functools, threading, time
import _pyglue_selftest as sg

class SlowAtExit:
    def __del__(self):
        time.sleep(1)

keep = SlowAtExit()
%s
time.sleep(0.05)
"""


@pytest.mark.parametrize("start", [
    "threading.Thread(target=sg.sleep, args=(0.3,), daemon=True).start()",
    "threading.Thread(target=sg.run_shell, args=('sleep 0.3',), daemon=True).start()",
    "sg.start_worker('w', 0.3, print)",
    # Python's own wait below C++ frames: the thread is ended by the interpreter, through them.
    "threading.Thread(target=sg.call_through, args=(functools.partial(time.sleep, 0.3),), daemon=True).start()",
], ids=["sleep_seconds", "run_shell", "start_worker", "time.sleep below the layer"])
def test_a_waiting_worker_does_not_abort_the_interpreter_exit(run_fresh, start):
    proc = run_fresh(EXIT_WHILE_WAITING % start)
    assert proc.returncode == 0, proc.stderr
    assert proc.stderr == ""


# ---- the idioms module code is written in ----------------------------------------------------

@pytest.mark.parametrize("a, b", [(7, 2), (-7, 2), (7.5, -2), (2, 0.5)])
def test_operators_behave_as_pythons(a, b):
    assert sg.arith(a, b) == (a + b, a - b, a * b, a / b, a % b, a // b, a ** b, -a)
    assert sg.compare(a, b) == (a == b, a != b, a < b, a <= b, a > b, a >= b)


def test_operators_with_cpp_values_and_errors():
    assert sg.mixed(3) == (4, 6, 7, True, False, 1, 9, 2, 1.5)
    assert sg.text_ops("ab") == ("ab!", "<ab>", "abab", True, False)
    with pytest.raises(ZeroDivisionError):
        sg.arith(1, 0)
    with pytest.raises(TypeError, match="'<' not supported"):
        sg.compare(1, "a")
    assert sg.under_limit(4) is True and sg.under_limit(4, limit=3) is False
    # a += b as in Python: a list is extended in place, a tuple gives a new one.
    shared = [1]
    assert sg.extend(shared, [2]) is shared and shared == [1, 2]
    first = (1,)
    assert sg.extend(first, (2,)) == (1, 2) and first == (1,)


class AlwaysEqual:
    def __eq__(self, other):
        return True

    def __ne__(self, other):
        return False


class StrNotEqual(str):
    def __eq__(self, other):
        return False

    def __ne__(self, other):
        return True

    __hash__ = str.__hash__


class IntEqual(int):
    def __eq__(self, other):
        return True

    __hash__ = int.__hash__


@pytest.mark.parametrize("x", ["", "ab", "žab", "Ab", "abc", StrNotEqual("ab"), StrNotEqual(""), 0, -1, 3, 2 ** 63 - 1,
                               2 ** 64 - 1, 2 ** 100, -2 ** 100, True, False, 0.0, -1.0, IntEqual(5), None,
                               AlwaysEqual(), b"ab"])
def test_comparisons_with_cpp_texts_and_integers_answer_as_python(x):
    expected = (x == "", x == "ab", x != "ab", x == "žab", x == 0, x != 0, x == -1, x == 2 ** 63 - 1, x == 2 ** 64 - 1,
                x != 3)
    assert sg.equals_values(x) == expected


class PathText(str):
    """A str whose methods say that they were called."""
    def endswith(self, suffix):
        return "endswith called"

    def rstrip(self, chars=None):
        return "rstrip called"

    def split(self, sep=None):
        return ["split called"]


TEXTS = ["", "/", "//", "a", "a/", "a//", "/a", "a/b/", "/a/b", "a/b/c.txt", "žđ/šć/", "x\U0001F600/y\U0001F600",
         "aaa", "ab ab ", PathText("a/b/"), b"a/b/", None, 5]


@pytest.mark.parametrize("text", TEXTS, ids=repr)
@pytest.mark.parametrize("suffix, chars, sep", [("/", "/", "/"), ("b/", "/b", "b"), ("", "", ""), ("šć/", "ć/š", "š"),
                                                ("/", None, "aa"), ("/", " b", " "), ("/", b"/", "/y")])
def test_str_methods_worked_out_by_the_layer_answer_as_python(text, suffix, chars, sep):
    def outcome(step):
        try:
            return step()
        except Exception as e:
            return type(e)

    expected = (outcome(lambda: bool(text.endswith(suffix))), outcome(lambda: text.rstrip(chars)),
                outcome(lambda: text.split(sep)[-1]))
    got = sg.text_methods(text, suffix, chars, sep)
    assert got == expected
    assert [type(v) for v in got] == [type(v) for v in expected]


def test_literal_texts_become_the_same_str_each_time_also_when_not_utf8():
    texts = sg.literal_texts()
    assert texts == ("plain", "plain", "grüß", "ab\udcff", "ab\udcff", "", "plain")
    assert all(type(t) is str for t in texts)


def test_names_given_in_one_buffer_one_after_the_other_are_each_their_own():
    class Holder:
        pass

    obj = Holder()
    names = ["alpha", "beta", "gamma", "alpha", "delta_long_name", "b"]
    for i, n in enumerate(names):
        setattr(obj, n, i)
    assert sg.attrs_through_one_buffer(obj, names) == [getattr(obj, n) for n in names]


def test_iteration_is_a_lazy_range_whose_errors_propagate():
    assert sg.iterate({"a": 1, "b": 2}) == ["a", "b"]
    consumed = []

    def numbers():
        for n in range(10):
            consumed.append(n)
            yield n

    assert sg.first_over(numbers(), 2) == 3 and consumed == [0, 1, 2, 3]

    def broken():
        yield 1
        raise OSError("stream broke")

    with pytest.raises(OSError, match="stream broke"):
        sg.iterate(broken())
    with pytest.raises(TypeError, match="not iterable"):
        sg.iterate(5)


@pytest.mark.parametrize("value, message", [
    ([1], "not enough values to unpack (expected 2, got 1)"),
    ((1, 2, 3), "too many values to unpack (expected 2)"),
])
def test_unpack_exactly_as_python(value, message):
    assert sg.unpack_two(iter("ab")) == ("a", "b")
    with pytest.raises(ValueError) as err:
        sg.unpack_two(value)
    assert str(err.value) == message


@pytest.mark.parametrize("seq", ["abcdef", [1, 2, 3, 4, 5, 6]])
def test_slices_and_indexes_of_any_integer_type(seq):
    assert sg.slices(seq) == (seq[1:], seq[:-1], seq[1:3], seq[::-1], seq[1:3], seq[::2])
    assert sg.indexes(seq) == (seq[0], seq[-1], seq[1], seq[2], seq[0])
    with pytest.raises(IndexError):
        sg.index_too_large(seq)
    assert sg.set_index([0, 1], "x") == ["x", 1]


def test_calls_pass_args_and_kwargs_through():
    record = lambda *a, **k: (a, k)  # noqa: E731
    assert sg.pass_through(record, (2, 3), {"z": 4}) == ((1, 2, 3), {"k": 2, "z": 4})
    assert sg.pass_through(record, iter([]), {}) == ((1,), {"k": 2})
    for args, kwargs, message in [
        (5, {}, "argument after \\* must be an iterable, not int"),
        ((), 5, "argument after \\*\\* must be a mapping, not int"),
        ((), {"k": 0}, "got multiple values for keyword argument 'k'"),
        ((), {1: 0}, "keywords must be strings"),
    ]:
        with pytest.raises(TypeError, match=message):
            sg.pass_through(record, args, kwargs)


def test_arguments_by_name():
    assert sg.named(1, 2, 3, key=4, x=5) == (1, (2, 3), 4, {"x": 5})
    with pytest.raises(TypeError, match="no parameter named 'b'"):
        sg.unknown_name(1)


@pytest.mark.parametrize("value, tests", [
    ("s", (True, False, False, False, False, False, False, False, False, False)),
    (3, (False, True, False, False, False, False, False, False, False, False)),
    (True, (False, True, True, False, False, False, False, False, False, False)),
    (1.5, (False, False, False, True, False, False, False, False, False, False)),
    (b"b", (False, False, False, False, True, False, False, False, False, False)),
    ([1], (False, False, False, False, False, True, False, False, False, False)),
    ((1,), (False, False, False, False, False, False, True, False, False, False)),
    ({}, (False, False, False, False, False, False, False, True, False, False)),
    (len, (False, False, False, False, False, False, False, False, True, False)),
    (KeyError(), (False, False, False, False, False, False, False, False, False, True)),
])
def test_type_tests(value, tests):
    assert sg.type_tests(value) == tests + (type(value),)


def test_errors_raised_and_matched_by_type():
    with pytest.raises(KeyError, match="'k'"):
        sg.raise_typed("exc")

    class Custom(Exception):
        pass

    with pytest.raises(Custom, match="from a type"):
        sg.raise_typed("type", Custom)
    with pytest.raises(FileNotFoundError) as err:
        sg.raise_typed("instance")
    assert (err.value.errno, err.value.filename) == (2, "/x")
    with pytest.raises(StopIteration):
        sg.raise_typed("class")
    with pytest.raises(TypeError, match="must derive from BaseException"):
        sg.raise_typed("other")

    def fail(error):
        def f():
            raise error
        return f

    assert sg.matches(fail(FileNotFoundError()), KeyError) == (True, False, False)
    assert sg.matches(fail(KeyError()), KeyError) == (False, True, True)
    assert sg.matches(fail(Custom()), (KeyError, Custom)) == (False, False, True)


def test_module_binding_with_a_fallback(monkeypatch):
    assert sg.own_binding("__name__") == ("_pyglue_selftest", True)
    assert sg.own_binding("len") == ("fallback", False)  # a builtin is not the module's own
    monkeypatch.setattr(sg, "len", "own", raising=False)
    assert sg.own_binding("len") == ("own", True)


@pytest.mark.parametrize("fail_body, fail_cleanup, raised", [
    (False, False, None),
    (True, False, ValueError),
    (False, True, RuntimeError),
    (True, True, ValueError),  # the body's error goes on
])
def test_scope_guard_runs_on_every_path(fail_body, fail_cleanup, raised):
    log = []
    if raised is None:
        assert sg.guarded(log) == "done"
    else:
        with pytest.raises(raised):
            sg.guarded(log, fail_body, fail_cleanup)
    assert log == ["body", "cleanup"]
    log = []
    sg.guarded(log, dismiss=True)
    assert log == ["body"]


@pytest.mark.parametrize("fail_read, fail_close, raised", [
    (False, False, None),
    (True, False, ValueError),
    (False, True, OSError),
    (True, True, ValueError),
])
def test_closing_closes_on_every_path(fail_read, fail_close, raised):
    class Source:
        closed = 0

        def read(self):
            if fail_read:
                raise ValueError("read failed")
            return "content"

        def close(self):
            self.closed += 1
            if fail_close:
                raise OSError("close failed")

    src = Source()
    if raised is None:
        assert sg.read_closing(src) == "content"
    else:
        with pytest.raises(raised):
            sg.read_closing(src)
    assert src.closed == 1


def test_cpp_work_handed_to_the_interface_thread(host, monkeypatch):
    seen = []
    monkeypatch.setattr(sys, "unraisablehook", lambda u: seen.append((str(u.exc_value), u.object.__name__)))
    got = []
    sg.start_worker_cpp(lambda name: got.append((name, threading.current_thread() is threading.main_thread()))).join(5)
    sg.start_worker_cpp(got.append, True).join(5)
    host.run_until(lambda: got and seen, timeout=5)
    assert got == [("cpp", True)]
    assert seen == [("C++ work failed", "drain_ui_queue")]
    host.run(0.1)
    assert host.standin.loop.next_due() is None
