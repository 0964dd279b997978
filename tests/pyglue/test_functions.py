"""The function object: arguments bind as a Python function's, with Python's errors."""
import gc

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
], ids=["into **kwargs", "into **kwargs after a text key", "no **kwargs", "no **kwargs after a text key", "a method"])
def test_keyword_names_must_be_texts(function, kwargs):
    with pytest.raises(TypeError) as err:
        function(1, **kwargs)
    assert str(err.value) == "keywords must be strings"
