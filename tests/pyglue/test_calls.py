"""Calls out of C++ with positional and keyword arguments, *args and **kwargs; the bound call
read by name; the module's globals looked up; no reference leaked by calls either way."""
import gc
import sys

import pytest

import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)


def test_calls_pass_positional_and_keyword_arguments():
    assert sg.call_with_kwargs(lambda *a, **k: (a, k)) == ((1, "two"), {"cached": True, "path": "/x"})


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


def test_module_binding_with_a_fallback(monkeypatch):
    assert sg.own_binding("__name__") == ("_pyglue_selftest", True)
    assert sg.own_binding("len") == ("fallback", False)  # a builtin is not the module's own
    monkeypatch.setattr(sg, "len", "own", raising=False)
    assert sg.own_binding("len") == ("own", True)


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
