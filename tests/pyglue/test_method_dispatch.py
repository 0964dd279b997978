"""A C++ method calling a method of its own object (self.name(...) in C++) reaches what Python's
self.name(...) would."""
import pytest

import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)


def test_a_method_calling_a_method_of_its_object_honours_overrides():
    p = sg.Counter(1)
    assert p.add_via(2) == 3 and p.value == 3
    assert p.twice_via(4) == 8  # a staticmethod: called without the object

    class Overriding(sg.Counter):
        def add(self, n=1, *, twice=False):
            return ("subclass", n)
    assert Overriding().add_via(5) == ("subclass", 5)

    p.add = lambda n: ("instance", n)
    assert p.add_via(6) == ("instance", 6)

    seen = []

    class Watched(sg.Counter):
        def __getattribute__(self, name):
            seen.append(name)
            return super().__getattribute__(name)
    w = Watched(1)
    assert w.add_via(1) == 2 and "add" in seen

    class Later(sg.Counter):
        pass
    q = Later(1)
    assert q.add_via(1) == 2
    Later.add = lambda self, n: ("patched", n)
    assert q.add_via(1) == ("patched", 1)

    with pytest.raises(RecursionError):
        p.recurse()
