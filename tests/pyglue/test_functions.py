"""The function object: arguments bind as a Python function's, with Python's errors."""
import gc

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


def test_functions_show_their_type_to_the_garbage_collector():
    assert type(sg.bind_probe) in gc.get_referents(sg.bind_probe)

