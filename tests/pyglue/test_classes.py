"""Classes made by ClassBuilder (methods bind like Python functions, private names are mangled)
and module values bound by ModuleBuilder."""
import inspect

import pytest

import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)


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


@pytest.mark.parametrize("cls, name, mangled", [
    ("ZELmain", "__onClose", "_ZELmain__onClose"),
    ("_Private", "__x", "_Private__x"),
    ("ZELmain", "__init__", "__init__"),
    ("ZELmain", "_single", "_single"),
])
def test_mangle(cls, name, mangled):
    assert sg.mangle(cls, name) == mangled


def test_a_module_value_is_bound_at_once_for_the_next_default():
    assert sg.LIMIT == 5
    assert sg.under_limit(4) is True and sg.under_limit(4, limit=3) is False
