"""Module values made on first use (ModuleBuilder::lazy), through the layer's test module."""
import gc
import sys
import threading
import time
import types
import weakref

import pytest

import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)


class Maker:
    """Makes a new object at each call (fails the first `fail` calls), counting the calls."""

    def __init__(self, fail=0, delay=0.0):
        self.calls, self.fail, self.delay, self.made = 0, fail, delay, []

    def __call__(self, namespace):
        self.calls += 1
        assert isinstance(namespace, dict) and namespace["__name__"] == "lazy_probe"
        if self.delay and self.calls == 1:
            time.sleep(self.delay)  # lets another thread make it meanwhile
        if self.calls <= self.fail:
            raise ValueError("making failed %d" % self.calls)
        value = type("Made%d" % self.calls, (), {})
        self.made.append(value)
        return value


@pytest.fixture
def probe(monkeypatch):
    """(module, maker of X): a module named lazy_probe, importable, with X pending."""
    def make(**maker_options):
        maker = Maker(**maker_options)
        module = sg.lazy_module("lazy_probe", {"X": maker})
        monkeypatch.setitem(sys.modules, "lazy_probe", module)
        return module, maker
    return make


def from_import(name):
    scope = {}
    exec("from lazy_probe import %s" % name, scope)
    return scope[name]


ROADS = {
    "attribute": lambda m: m.X,
    "getattr": lambda m: getattr(m, "X"),
    "from import": lambda m: from_import("X"),
    "Call::global": lambda m: m.lookup("X"),
    "find_global": lambda m: m.find("X"),
    "global_or": lambda m: m.lookup_or("X", None),
}


@pytest.mark.parametrize("road", ROADS)
def test_made_once_by_the_first_use_then_an_ordinary_attribute(probe, road):
    m, maker = probe()
    assert "X" not in vars(m) and "X" in dir(m) and maker.calls == 0
    first = ROADS[road](m)
    assert maker.calls == 1 and first is maker.made[0]
    assert vars(m)["X"] is first and dir(m).count("X") == 1
    assert all(other(m) is first for other in ROADS.values()) and maker.calls == 1
    del m.X  # from now on an attribute like any other: once deleted, it is gone
    assert not hasattr(m, "X") and "X" not in dir(m) and maker.calls == 1
    with pytest.raises(NameError, match="name 'X' is not defined"):
        m.lookup("X")


def test_an_assignment_before_the_first_use_wins(probe):
    m, maker = probe()
    m.X = "assigned"
    assert (m.X, m.lookup("X"), from_import("X")) == ("assigned",) * 3
    assert dir(m).count("X") == 1 and maker.calls == 0


def test_a_failed_making_raises_to_the_asker_and_is_tried_again(probe):
    m, maker = probe(fail=2)
    with pytest.raises(ValueError, match="making failed 1"):
        m.X
    assert "X" not in vars(m) and "X" in dir(m)
    with pytest.raises(ValueError, match="making failed 2"):
        m.lookup("X")
    assert m.X is maker.made[0] and maker.calls == 3


def test_two_threads_making_at_once_both_get_the_first_stored(probe):
    m, maker = probe(delay=0.3)
    got = []
    slow = threading.Thread(target=lambda: got.append(m.X))
    slow.start()
    while maker.calls == 0:
        time.sleep(0.01)
    fast = m.lookup("X")  # made and stored while the slow one still sleeps
    slow.join()
    assert maker.calls == 2 and got == [fast] and m.X is fast is maker.made[0]


@pytest.mark.parametrize("import_state", [None, types.SimpleNamespace(_initializing=True)], ids=["plain", "initializing"])
def test_unknown_names_fail_as_in_any_module(probe, import_state):
    m, _ = probe()
    plain = types.ModuleType("lazy_probe")
    m.__spec__ = plain.__spec__ = import_state

    def failures(module):
        with pytest.raises(AttributeError) as attr:
            module.nope
        sys.modules["lazy_probe"] = module
        with pytest.raises(ImportError) as imp:
            from_import("nope")
        return str(attr.value), attr.value.name, attr.value.obj is module, str(imp.value), hasattr(module, "nope")

    assert failures(m) == failures(plain)
    assert "partially initialized" in failures(m)[0] if import_state else failures(m)[0] == (
        "module 'lazy_probe' has no attribute 'nope'")
    with pytest.raises(NameError, match="^name 'nope' is not defined$"):
        m.lookup("nope")
    assert m.find("nope") is None and m.lookup_or("nope", 5) == 5
    assert m.lookup("len") is len and m.find("len") is None  # builtins come after the module's own


def test_makers_are_let_go_once_made_and_the_module_stays_collectable(probe):
    m, maker = probe()
    maker_gone = weakref.ref(maker)
    m.X
    del maker
    assert maker_gone() is None  # made: the maker and its values are let go at once
    m, maker = probe()
    maker.module = m  # a cycle through a pending maker's values: the collector sees it
    module_gone = weakref.ref(m)
    del sys.modules["lazy_probe"], m, maker
    gc.collect()
    assert module_gone() is None
