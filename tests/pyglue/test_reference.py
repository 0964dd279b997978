"""The owned reference py::Ref: operators and comparisons, iteration, unpacking, items and
slices, attributes, type tests, conversions, null values where a value is expected, clean-ups."""
import pytest

import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)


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
    # a += b as in Python: a list is extended in place, a tuple gives a new one.
    shared = [1]
    assert sg.extend(shared, [2]) is shared and shared == [1, 2]
    first = (1,)
    assert sg.extend(first, (2,)) == (1, 2) and first == (1,)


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


def test_items_and_attributes():
    class Holder(dict):
        pass
    h = Holder()
    assert sg.items_and_attrs(h) == ("value", True, False, "fallback", 1)
    assert h.flag is True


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


def test_conversions():
    assert sg.roundtrip() == ("žluť", 42, 2.5, True, None, [1, 2], {"k": "v"}, b"a\0b", 2**64 - 1, -2**63)
    assert sg.text_of("žluť") == ("žluť", "'žluť'", 6)
    undecodable = b"caf\xe9".decode("utf-8", "surrogateescape")  # a file name in Latin-1
    assert sg.as_text(undecodable) == undecodable
    with pytest.raises(TypeError):
        sg.as_text(3)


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
