"""Imports from C++: from-imports, relative ones, a replaced import hook, and a table of import
statements, each binding what the import statement binds and failing as it fails; and a module
refused in a subinterpreter."""
import inspect
import sys
import textwrap
import types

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


def source_of(module, names, level):
    """The import statement of a row of import_statements' table, as Python source."""
    if not names:
        return "import " + module
    return "from %s%s import %s" % ("." * level, module, ", ".join(names))


def test_a_replaced_import_hook_is_called_as_the_statements_call_it(package, monkeypatch):
    """The hook gets (name, globals, locals, fromlist, level) as Python's statements pass them:
    the module's globals as locals at module level, None in a function; what it returns is what
    is bound (a module it serves need not be in sys.modules). The layer's own import never
    reaches it."""
    import builtins
    real = builtins.__import__
    served = types.ModuleType("not_installed")
    wrapper = types.SimpleNamespace(loaded=types.SimpleNamespace(y="wrapped"))
    calls = []

    def hook(name, globals=None, locals=None, fromlist=(), level=0):
        if isinstance(globals, dict) and globals.get("__name__") == "benchpkg.mod":
            calls.append((name, "module globals" if locals is globals else locals, fromlist, level))
        if name == "not_installed":
            return served
        if name == "benchpkg.loaded" and fromlist is None:
            return wrapper
        return real(name, globals, locals, fromlist, level)

    table = [("not_installed", [], 0), ("benchpkg.loaded", [], 0), ("", ["x as ex"], 1),
             ("loaded", ["y"], 1), ("benchpkg.loaded", ["*"], 0), ("os", [], 0)]
    monkeypatch.setattr(builtins, "__import__", hook)
    ours, python = ({"__name__": "benchpkg.mod", "__package__": "benchpkg"} for _ in range(2))
    sg.import_statements(ours, table)
    ours_calls, calls[:] = list(calls), []
    exec("\n".join(source_of(*row) for row in table), python)
    python_calls, calls[:] = list(calls), []
    assert ours_calls == python_calls and len(python_calls) == len(table)
    del python["__builtins__"]
    assert ours == python
    assert ours["not_installed"] is served and ours["benchpkg"] is wrapper

    # In a function: locals None, as a def's import statement passes them.
    in_function = {"__name__": "benchpkg.mod", "__package__": "benchpkg"}
    exec("def f():\n    from . import x\n    return x", in_function)
    assert in_function["f"]() == sg.import_names_in(in_function, "", ["x"], 1)[0] == 1
    assert calls == [("", None, ("x",), 1)] * 2

    calls[:] = []
    seen = []
    monkeypatch.setattr(builtins, "__import__", lambda name, *args: seen.append(name) or real(name, *args))
    assert sg.import_module("benchpkg.later").z == 3 and sg.import_module("json.decoder").__name__ == "json.decoder"
    # (The machinery's own reading of a source file may import _io through the hook.)
    assert not {"benchpkg", "benchpkg.later", "json", "json.decoder"} & set(seen)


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


def outcome(run):
    """What a from-import gives: the name (or module name) bound, or the ImportError's parts."""
    try:
        got = run()
        return ("bound", getattr(got, "__name__", got))
    except ImportError as e:
        return (type(e).__name__, str(e), e.name, e.path, getattr(e, "name_from", None))


def three_ways(package, module, names, level):
    """The statement "from <level dots><module> import <names>" in a module of `package`: run by
    Python at module level, by import_statements and by import_names_in."""
    def fresh():
        return {"__name__": package + ".mod", "__package__": package}

    def python():
        g = fresh()
        exec(source_of(module, names, level), g)
        return g[names[-1]]

    def statements():
        g = fresh()
        sg.import_statements(g, [(module, names, level)])
        return g[names[-1]]

    return [outcome(python), outcome(statements),
            outcome(lambda: sg.import_names_in(fresh(), module, names, level)[-1])]


@pytest.fixture
def levels(tmp_path, monkeypatch):
    """levels, levels.b, levels.b.c, each with a submodule m whose v names it, all imported; a
    submodule `gone` whose attribute the package has lost; a module without a file."""
    root = tmp_path / "levels"
    (root / "b" / "c").mkdir(parents=True)
    for package in (root, root / "b", root / "b" / "c"):
        dotted = ".".join(package.relative_to(tmp_path).parts)
        (package / "__init__.py").write_text("")
        (package / "m.py").write_text("v = %r\n" % (dotted + ".m"))
    (root / "gone.py").write_text("")
    monkeypatch.syspath_prepend(str(tmp_path))
    import levels.b.c.m, levels.b.m, levels.m, levels.gone  # noqa: F401
    del sys.modules["levels"].gone
    monkeypatch.setitem(sys.modules, "levels_nofile", types.ModuleType("levels_nofile"))
    yield
    for name in [m for m in sys.modules if m == "levels" or m.startswith("levels.")]:
        del sys.modules[name]


@pytest.mark.parametrize("package, module, names, level", [
    ("levels.b.c", "m", ["v"], 1),
    ("levels.b.c", "m", ["v"], 2),
    ("levels.b.c", "m", ["v"], 3),
    ("levels.b.c", "", ["m"], 2),
    ("levels.b", "", ["m"], 1),
    # In sys.modules but no attribute of the package: taken from sys.modules.
    ("levels", "", ["gone"], 1),
    ("levels", "levels", ["m", "gone"], 0),
    # Missing: Python's text, name and path (a package's __init__ file, or no file at all).
    ("levels", "levels.b", ["m", "nope"], 0),
    ("levels.b.c", "", ["nope"], 1),
    ("levels", "levels_nofile", ["nope"], 0),
])
def test_from_imports_give_what_the_python_statement_gives(levels, package, module, names, level):
    python, *ours = three_ways(package, module, names, level)
    assert ours == [python, python]


def test_a_module_still_importing_is_read_and_reported_as_python_does(tmp_path, monkeypatch):
    """In an import cycle: a submodule whose import is running is taken from sys.modules, and a
    name missing from a package whose import is running gets the "partially initialized
    module" error."""
    root = tmp_path / "cycle"
    root.mkdir()
    # Each module compares the statement run by Python (exec at module level) with ours.
    three = "import _pyglue_selftest as sg\n\n" + inspect.getsource(outcome) + textwrap.dedent("""
        def three(name):
            python = dict(globals())
            ours = dict(globals())
            made = [outcome(lambda: exec("from . import " + name, python) or python[name]),
                    outcome(lambda: sg.import_statements(ours, [("", [name], 1)]) or ours[name]),
                    outcome(lambda: sg.import_names_in(globals(), "", [name], 1)[0])]
            return made
        """)
    (root / "__init__.py").write_text("from . import inner\n")
    (root / "inner.py").write_text(three + "itself = three('inner')\nmissing = three('nope')\n")
    monkeypatch.syspath_prepend(str(tmp_path))
    try:
        import cycle
        assert cycle.inner.itself == [("bound", "cycle.inner")] * 3
        python, *ours = cycle.inner.missing
        assert ours == [python, python] and "from partially initialized module 'cycle'" in python[1]
    finally:
        for name in [m for m in sys.modules if m == "cycle" or m.startswith("cycle.")]:
            del sys.modules[name]


SUBINTERPRETER_THEN_WORKER = '''
import standin
try:
    import _interpreters as interpreters          # Python 3.13
    interp = interpreters.create("legacy")
except ImportError:
    import _xxsubinterpreters as interpreters     # Python 3.11
    interp = interpreters.create()
interpreters.run_string(interp, """
try:
    import _pyglue_selftest
    raise AssertionError("imported in a subinterpreter")
except ImportError as e:
    assert "cannot be loaded in a subinterpreter" in str(e), e
""")
interpreters.destroy(interp)
import _pyglue_selftest as sg
got = []
worker = sg.start_worker("w", 0.05, got.append)
standin.run_until(lambda: got, 5)
worker.join(5)
print(got, worker.is_alive())
'''


def test_a_module_refused_in_a_subinterpreter_leaves_the_main_interpreters_hand_offs_working(run_fresh):
    """The refusal comes before the set-up's process-wide steps: the subinterpreter's end marks
    nothing as exiting, so a worker of the main interpreter still hands its work over."""
    proc = run_fresh(SUBINTERPRETER_THEN_WORKER, timeout=30)
    assert (proc.returncode, proc.stdout) == (0, "['w'] False\n"), proc.stderr
