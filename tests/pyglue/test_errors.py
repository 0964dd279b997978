"""Python errors through C++: passed on unchanged, inspected, dropped without being described,
raised by type, instance or class and matched; C++ exceptions become Python errors."""
import traceback

import pytest

import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)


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


def test_cpp_exceptions_become_python_errors():
    with pytest.raises(RuntimeError, match="plain C\\+\\+ failure"):
        sg.throw_cpp()
    with pytest.raises(ValueError, match="^bad$"):
        sg.raise_value_error("bad")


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
