"""What the build puts into the receiver tree: the modules, stripped in a release build, and not
the C++ layer's test module."""
import pathlib
import re
import subprocess

import pytest

import _pyglue_selftest as sg
from support.modules import MODULE_ROOT


def test_the_layers_test_module_is_built_beside_the_tree_not_in_it():
    assert pathlib.Path(sg.__file__).resolve().parent != MODULE_ROOT
    assert list(MODULE_ROOT.rglob("_pyglue_selftest*")) == []


def test_installed_modules_keep_symbols_only_outside_a_release_build():
    cache = MODULE_ROOT.parent / "CMakeCache.txt"
    found = re.search(r"^CMAKE_BUILD_TYPE:\w+=(\w*)$", cache.read_text(), re.M) if cache.exists() else None
    if found is None:
        pytest.skip("the module root is not the install tree of a build folder")
    stripped = found.group(1) in ("Release", "MinSizeRel")
    modules = sorted(MODULE_ROOT.rglob("*.abi3.so"))
    assert len(modules) == 4
    for module in modules:
        sections = subprocess.run(["readelf", "-S", "-W", str(module)], capture_output=True, text=True,
                                  check=True).stdout
        assert (".symtab" not in sections) == stripped, module
