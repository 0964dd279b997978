"""Imports from C++: from-imports, relative ones, a replaced import hook, and a table of import
statements, each binding what the import statement binds."""
import sys

import pytest

import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)


def test_imports_missing_name_is_import_error():
    (join,) = sg.import_names("os.path", ["join"])
    assert join("a", "b") == "a/b"
    with pytest.raises(ImportError, match="cannot import name 'nope'"):
        sg.import_names("os.path", ["nope"])


@pytest.fixture
def package(tmp_path, monkeypatch):
    """A package `benchpkg` with a name, a submodule imported and one not yet imported."""
    root = tmp_path / "benchpkg"
    (root / "inner").mkdir(parents=True)
    (root / "__init__.py").write_text("x = 1\n__all__ = ['x', 'later']\n")
    (root / "loaded.py").write_text("y = 2\n_hidden = 1\nstar_only = 5\n")
    (root / "later.py").write_text("z = 3\n")
    (root / "inner" / "__init__.py").write_text("")
    monkeypatch.syspath_prepend(str(tmp_path))
    import benchpkg.inner
    import benchpkg.loaded  # noqa: F401
    yield "benchpkg"
    for name in [m for m in sys.modules if m == "benchpkg" or m.startswith("benchpkg.")]:
        del sys.modules[name]


def test_relative_imports_give_what_the_import_statement_gives(package):
    inner = {"__package__": "benchpkg.inner", "__name__": "benchpkg.inner.mod"}
    top = {"__package__": "benchpkg", "__name__": "benchpkg.mod"}
    assert sg.import_names_in(top, "", ["x"], 1) == (1,)
    assert sg.import_names_in(top, "loaded", ["y"], 1) == (2,)
    assert sg.import_names_in(inner, "loaded", ["y"], 2) == (2,)
    # A submodule not imported yet is imported, as "from . import later" does.
    (later,) = sg.import_names_in(top, "", ["later"], 1)
    assert later.z == 3 and sys.modules["benchpkg.later"] is later
    with pytest.raises(ImportError, match="cannot import name 'nope' from 'benchpkg'"):
        sg.import_names_in(top, "", ["nope"], 1)
    with pytest.raises(ImportError, match="beyond top-level package"):
        sg.import_names_in(top, "", ["x"], 2)
    with pytest.raises(ImportError, match="no known parent package"):
        sg.import_names_in({"__name__": "alone"}, "", ["x"], 1)


def test_a_replaced_import_hook_still_sees_imports(package, monkeypatch):
    import builtins
    seen = []
    real = builtins.__import__

    def hook(name, *args, **kwargs):
        seen.append(name)
        return real(name, *args, **kwargs)

    monkeypatch.setattr(builtins, "__import__", hook)
    assert sg.import_module("benchpkg.loaded").y == 2 and seen == ["benchpkg.loaded"]
    assert sg.import_names_in({"__package__": "benchpkg"}, "", ["x"], 1) == (1,)


def test_a_table_of_import_statements_binds_what_python_binds(package, tmp_path):
    # benchpkg.swap, when imported, puts another module in the place of benchpkg.loaded.
    (tmp_path / "benchpkg" / "swap.py").write_text(
        "import sys, types\nsys.modules['benchpkg.loaded'] = types.SimpleNamespace(y=99)\n")
    g = {"__package__": "benchpkg.inner", "__name__": "benchpkg.inner.mod"}
    sg.import_statements(g, [
        ("benchpkg", ["x"], 0), ("loaded", ["y as why", "y"], 2), ("", ["later as again"], 2), ("os", [], 0),
        ("benchpkg.loaded", ["*"], 0), ("benchpkg.loaded", ["y as first"], 0),
        ("benchpkg", ["swap"], 0), ("benchpkg.loaded", ["y as second"], 0),
    ])
    import os
    assert (g["x"], g["why"], g["y"], g["again"].z, g["os"], g["first"], g["second"]) == (1, 2, 2, 3, os, 2, 99)
    assert g["star_only"] == 5 and "_hidden" not in g
    # The names are bound as the import statement binds them: interned strs.
    assert all(sys.intern(k) is k for k in g)
    # A package's "*" imports the submodules its __all__ names, as Python's does.
    del sys.modules["benchpkg.later"], sys.modules["benchpkg"].later
    star = {}
    sg.import_statements(star, [("benchpkg", ["x"], 0), ("benchpkg", ["*"], 0)])
    assert star["later"].z == 3 and sorted(star) == ["later", "x"]
    with pytest.raises(ImportError, match="cannot import name 'nope' from 'benchpkg'"):
        sg.import_statements({}, [("benchpkg", ["x"], 0), ("benchpkg", ["x", "nope"], 0)])
