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


def _classes_made_both_ways(make, log):
    """The same class statement hooks, for a class made by `make(name, bases)`."""

    class Meta(type):
        @classmethod
        def __prepare__(mcs, name, bases):
            log.append(("prepare", name, [b.__name__ for b in bases]))
            return {}

        def __new__(mcs, name, bases, ns):
            log.append(("new", name, [k for k in ns if not k.startswith("__")], ns["__module__"]))
            return super().__new__(mcs, name, bases, ns)

    class Base(metaclass=Meta):
        def __init_subclass__(cls, **kw):
            log.append(("init_subclass", cls.__name__))

    del log[:]
    return make("Made", (Base,))


def test_a_class_is_made_as_a_class_statement_makes_it():
    """__prepare__ before the body (whose defaults run then), the metaclass's __new__ with the
    names in order, __init_subclass__ of the base: as for Python's class statement."""
    ours = []
    made = _classes_made_both_ways(lambda name, bases: sg.class_statement(name, bases, ours), ours)
    python = []

    def statement(name, bases):
        log = python

        class Made(*bases):
            kind = "made"

            def method(self, x=log.append("default")):
                pass
        return Made
    _classes_made_both_ways(statement, python)
    assert [e[:3] if e[0] == "new" else e for e in ours] == [e[:3] if e[0] == "new" else e for e in python]
    assert ours[0][0] == "prepare" and ours[1] == "default" and ours[-1] == ("init_subclass", "Made")
    assert type(made).__name__ == "Meta" and made.kind == "made"
    assert ours[2][3] == "_pyglue_selftest" and made.__qualname__ == "Made"


def test_a_metaclass_conflict_is_refused_as_python_refuses_it():
    class M1(type):
        pass

    class M2(type):
        pass
    bases = (M1("A", (), {}), M2("B", (), {}))
    with pytest.raises(TypeError) as ours:
        sg.class_statement("C", bases, [])
    with pytest.raises(TypeError) as python:
        type("C", bases, {})
    assert str(ours.value) == str(python.value)
