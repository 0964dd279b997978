"""A C++ method calling a method of its own object (self.name(...) in C++) reaches what Python's
self.name(...) would: the C++ body directly only while Python's lookup through the object would
find that very method, and whatever the program put in its way otherwise."""
import pytest

import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)


class PythonCounter(dict):
    """sg.Counter written in Python: each case must come out the same with both."""

    def __init__(self, value=0):
        self.value = value

    def add(self, n):
        v = self.value + n
        self.value = v
        return v

    @staticmethod
    def twice(x):
        return x * 2

    def add_via(self, n):
        return self.add(n)

    def twice_via(self, n):
        return self.twice(n)

    def recurse(self):
        return self.recurse()


class InstanceOnly:
    """Gives the class its original function (through the original's own __get__) but an instance
    something else: only a lookup through the instance, as Python's, finds the latter."""

    def __init__(self, original):
        self.original = original

    def __get__(self, obj, cls=None):
        if obj is None:
            return self.original.__get__(None, cls)
        return lambda *args: ("instance only", args)


# Each case gets the class (sg.Counter or PythonCounter) and monkeypatch, and returns what it saw.
# Most first call add_via on a plain instance, so that what a first call may have remembered is
# in place before the program changes what self.add is.

def own_method(cls, patch):
    c = cls(1)
    return c.add_via(2), c.value


def own_staticmethod(cls, patch):
    return cls(1).twice_via(4)  # called without the object


def replaced_on_a_subclass_after_it_was_made(cls, patch):
    class Later(cls):
        pass

    c = Later(1)
    before = c.add_via(1)
    Later.add = lambda self, n: ("patched", n)
    return before, c.add_via(1)


def replaced_on_the_class_itself(cls, patch):
    c = cls(1)
    before = c.add_via(1)
    patch.setattr(cls, "add", lambda self, n: ("patched", n))
    return before, c.add_via(1)


def instance_attribute(cls, patch):
    c = cls(1)
    before = c.add_via(1)
    c.add = lambda n: ("instance", n)
    return before, c.add_via(6)


def subclass_override(cls, patch):
    class Overriding(cls):
        def add(self, n):
            return ("subclass", n)

    return cls(1).add_via(1), Overriding().add_via(5)


def getattribute_on_a_subclass(cls, patch):
    seen = []

    class Watched(cls):
        def __getattribute__(self, name):
            seen.append(name)
            return super().__getattribute__(name)

    before = cls(1).add_via(1)
    w = Watched(1)
    del seen[:]
    return before, w.add_via(1), seen


def property_on_a_subclass(cls, patch):
    class WithProperty(cls):
        @property
        def add(self):
            return lambda n: ("property", n)

    return cls(1).add_via(1), WithProperty(1).add_via(5)


def class_reassigned(cls, patch):
    class Other(cls):
        def add(self, n):
            return ("other", n)

    c = cls(1)
    before = c.add_via(1)
    c.__class__ = Other
    other = c.add_via(5)
    c.__class__ = cls
    return before, other, c.add_via(1)


def descriptor_answering_an_instance_otherwise(cls, patch):
    original = vars(cls)["add"]
    c = cls(1)
    before = c.add_via(1)
    patch.setattr(cls, "add", InstanceOnly(original))
    return before, cls.add is original, c.add_via(5)


def staticmethod_of_the_original(cls, patch):
    c = cls(1)
    before = c.add_via(1)
    patch.setattr(cls, "add", staticmethod(vars(cls)["add"]))
    return before, c.add_via(5)  # add(5): without the object, n is missing


def override_in_a_middle_class(cls, patch):
    class Middle(cls):
        def add(self, n):
            return ("middle", n)

    class Last(Middle):
        pass

    return cls(1).add_via(1), Last(1).add_via(5)


class RaisingKey(str):
    """A key equal in hash to the str it holds, whose comparison raises."""

    __hash__ = str.__hash__

    def __eq__(self, other):
        raise LookupError("compared")


def instance_key_whose_comparison_raises(cls, patch):
    c = cls(1)
    c.add_via(1)
    c.__dict__[RaisingKey("add")] = "never reached"
    return c.add_via(5)


def recursion(cls, patch):
    return cls().recurse()


CASES = [
    (own_method, (3, 3)),
    (own_staticmethod, 8),
    (replaced_on_a_subclass_after_it_was_made, (2, ("patched", 1))),
    (replaced_on_the_class_itself, (2, ("patched", 1))),
    (instance_attribute, (2, ("instance", 6))),
    (subclass_override, (2, ("subclass", 5))),
    (getattribute_on_a_subclass, (2, 2, ["add_via", "add", "value"])),
    (property_on_a_subclass, (2, ("property", 5))),
    (class_reassigned, (2, ("other", 5), 3)),
    (descriptor_answering_an_instance_otherwise, (2, True, ("instance only", (5,)))),
    (staticmethod_of_the_original, TypeError),
    (override_in_a_middle_class, (2, ("middle", 5))),
    (instance_key_whose_comparison_raises, LookupError),
    (recursion, RecursionError),
]


def outcome(case, cls, patch):
    try:
        return case(cls, patch)
    except Exception as e:
        return type(e)


@pytest.mark.parametrize("case, expected", CASES, ids=[case.__name__ for case, _ in CASES])
def test_a_method_called_from_cpp_is_the_one_pythons_call_reaches(case, expected, monkeypatch):
    assert outcome(case, PythonCounter, monkeypatch) == expected
    assert outcome(case, sg.Counter, monkeypatch) == expected
