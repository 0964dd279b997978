"""The imports of a module's set-up, checked in a child interpreter: with every one of them from
a given one on made impossible (None in sys.modules, as Python does for a module known to be
missing), importing the module fails with Python's own error naming the first blocked one, and
leaves the module out of sys.modules.

- assert_import_stops_at(run_fresh, module, imports, first_missing, preload=()): `imports` are
  the set-up's imports in their order; `preload` is imported before any is blocked (what the
  child needs for itself, the module's package)."""


def assert_import_stops_at(run_fresh, module, imports, first_missing, preload=()):
    blocked = list(imports[first_missing:])
    code = ("import importlib, sys\n"
            "for name in %r:\n    importlib.import_module(name)\n"
            "for name in %r:\n    sys.modules[name] = None\n"
            "try:\n    importlib.import_module(%r)\nexcept ImportError as e:\n    print('ImportError', e)\n"
            "print(%r in sys.modules)\n") % (list(preload), blocked, module, module)
    out = run_fresh(code)
    assert out.stdout.splitlines() == [
        "ImportError import of %s halted; None in sys.modules" % blocked[0], "False"], out.stdout + out.stderr
