"""The function object: arguments bind as a Python function's, with Python's errors, and other
code treats it as it treats a Python function (attributes, weak references, copy, pickle)."""
import copy
import gc
import pickle
import types
import weakref

import pytest

import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)


class Name(str):
    """A str subclass: Python takes it as a keyword name."""


@pytest.mark.parametrize("args, kwargs, bound", [
    ((1,), {}, (1, 2, (), 3, {})),
    ((1, 5, 6, 7), {"c": 9, "z": 1}, (1, 5, (6, 7), 9, {"z": 1})),
    ((), {"a": 1, "b": 4}, (1, 4, (), 3, {})),
    ((1,), {Name("c"): 5, Name("z"): 6}, (1, 2, (), 5, {"z": 6})),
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


def test_functions_show_their_type_to_the_garbage_collector():
    assert type(sg.bind_probe) in gc.get_referents(sg.bind_probe)


@pytest.mark.parametrize("function, kwargs", [
    (sg.bind_probe, {1: 2}),
    (sg.bind_probe, {"c": 1, 2: 3}),
    (sg.make_function("a, b=2", {}), {1: 2}),
    (sg.make_function("a, b=2", {}), {"b": 1, 2: 3}),
    (sg.Probe().add, {1: 2}),
    # Checked before any keyword binds: else the first one's own error would show.
    (sg.make_function("a, b=2", {}), {"zz": 1, 2: 3}),
    (sg.bind_probe, {"a": 1, 2: 3}),
], ids=["into **kwargs", "into **kwargs after a text key", "no **kwargs", "no **kwargs after a text key", "a method",
        "after an unexpected keyword", "after a repeated argument"])
def test_keyword_names_must_be_texts(function, kwargs):
    with pytest.raises(TypeError) as err:
        function(1, **kwargs)
    assert str(err.value) == "keywords must be strings"


class Clashing:
    """A key that looks like the text `name` to a dict and fails when compared."""

    def __init__(self, name):
        self.name = name

    def __hash__(self):
        return hash(self.name)

    def __eq__(self, other):
        raise LookupError("compared with " + repr(other))


def test_a_failing_keyword_default_lookup_fails_as_in_python():
    def peer(*, k=1):
        return k

    made = sg.make_function("*, k=1", {})
    for f in (peer, made):
        del f.__kwdefaults__["k"]
        f.__kwdefaults__[Clashing("k")] = 0
    with pytest.raises(LookupError, match="compared with 'k'"):
        peer()
    with pytest.raises(LookupError, match="compared with 'k'"):
        made()


def python_function(a, b=2):
    return a, b


class PythonClass(dict):
    value = 0

    def add(self, n=1):
        self.value += n
        return self.value


# A module function and a class's method, each beside a Python one.
FUNCTIONS = [python_function, sg.bind_probe, PythonClass.add, sg.Probe.add]
FUNCTION_IDS = ["Python function", "module function", "Python method", "method"]


@pytest.fixture(params=FUNCTIONS, ids=FUNCTION_IDS)
def function(request):
    f = request.param
    yield f
    f.__dict__ = {}


def test_functions_take_attributes(function):
    function.x = 1
    assert vars(function) == {"x": 1} and function.__dict__ is vars(function)
    function.__dict__ = {"y": 2}
    assert function.y == 2 and not hasattr(function, "x")
    del function.y
    assert vars(function) == {}
    with pytest.raises(TypeError) as err:
        function.__dict__ = 5
    assert str(err.value) == "__dict__ must be set to a dictionary, not a 'int'"
    with pytest.raises(TypeError, match="cannot delete __dict__"):
        del function.__dict__


def test_functions_take_weak_references(function):
    called = []
    ref = weakref.ref(function, called.append)
    assert ref() is function and weakref.getweakrefcount(function) == 1
    del ref
    assert weakref.getweakrefcount(function) == 0 and called == []


def test_functions_copy_and_pickle_as_themselves(function):
    assert copy.copy(function) is function and copy.deepcopy([function])[0] is function
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        assert pickle.loads(pickle.dumps(function, protocol)) is function, protocol


@pytest.mark.parametrize("cls", [PythonClass, sg.Probe], ids=["Python method", "method"])
def test_a_bound_method_is_kept_weakly_and_pickles_as_python_s(cls):
    obj = cls()
    kept = weakref.WeakMethod(obj.add)
    assert kept() == obj.add and kept()() == 1
    obj.onClose = []  # a private method's bound one does not pickle, in Python neither
    assert type(obj.add) is types.MethodType and pickle.loads(pickle.dumps(obj.add))() == 2
    del obj
    gc.collect()
    assert kept() is None


@pytest.mark.parametrize("make_cycle", [
    lambda f, env: setattr(f, "me", f),
    lambda f, env: setattr(f, "ref", weakref.ref(f, lambda r: f)),
    lambda f, env: env.update(f=f),
], ids=["in its own attributes", "a weak reference's callback", "in its globals"])
def test_a_function_in_a_cycle_is_collected(make_cycle):
    env = {}
    f = sg.make_function("a", env)
    make_cycle(f, env)
    alive = weakref.ref(f)
    del f, env
    gc.collect()
    assert alive() is None
