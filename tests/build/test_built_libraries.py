"""The built modules: each binds only to the stable Python ABI, needs only the C library, in no
newer version than the README states, and exports only its initialisation function. Run with the Python, g++ and binutils of the system the
modules are built for (for a cross-build: a root of the target's architecture)."""
import functools
import pathlib
import re
import subprocess
import sys
import sysconfig

import pytest

from support.modules import BUILT_MODULES, MODULE_ROOT, REPO

# Each deliverable under the module root (not the C++ layer's test module), with the one function
# it exports.
MODULES = {path: "PyInit_" + name.rsplit(".", 1)[-1] for name, path in BUILT_MODULES.items() if not name.startswith("_")}
# Python's documentation lists every item of the limited API (Debian: python3-doc).
STABLE_ABI_PAGE = pathlib.Path("/usr/share/doc/python%d.%d/html/c-api/stable.html" % sys.version_info[:2])

each_module = pytest.mark.parametrize("path", sorted(MODULES), ids=lambda p: pathlib.Path(p).name)


@functools.lru_cache(maxsize=None)
def stable_abi_from_docs():
    assert STABLE_ABI_PAGE.exists(), "the list of the limited API is missing: install python3-doc (%s)" % STABLE_ABI_PAGE
    text = STABLE_ABI_PAGE.read_text(encoding="utf-8")
    start = text.index('<section id="contents-of-limited-api">')
    section = text[start:text.index("</ul>", start)]
    names = set(re.findall(r'<span class="pre">(\w+)(?:\(\))?</span>', section))
    assert "PyModuleDef_Init" in names, "no list of the limited API found in %s" % STABLE_ABI_PAGE
    return names


@functools.lru_cache(maxsize=None)
def stable_abi_from_headers():
    """The functions and data that Python.h declares when only the limited API is asked for."""
    include = sysconfig.get_paths()["include"]
    source = ('#define PyAPI_FUNC(RTYPE) __pyapi_func__ RTYPE\n'
              '#define PyAPI_DATA(RTYPE) __pyapi_data__ RTYPE\n'
              '#include <Python.h>\n')
    out = subprocess.run(["g++", "-E", "-P", "-x", "c++", "-DPy_LIMITED_API=0x030B0000", "-I", include, "-"],
                         input=source, capture_output=True, text=True, check=True).stdout
    names = set(re.findall(r"__pyapi_func__[^;(]*?\b(\w+)\s*\(", out))
    names |= set(re.findall(r"__pyapi_data__[^;]*?\b(\w+)\s*(?:\[\s*\])?\s*;", out))
    return names


def library(path):
    lib = MODULE_ROOT / path
    assert lib.exists(), "build and install the modules first: %s" % lib
    return str(lib)


def dynamic_symbols(path, which):
    out = subprocess.run(["nm", "-D", which, library(path)], capture_output=True, text=True, check=True).stdout
    return [line.split() for line in out.splitlines() if line.strip()]


@each_module
def test_python_symbols_are_all_in_the_stable_abi(path):
    python_symbols = {fields[-1].split("@")[0] for fields in dynamic_symbols(path, "--undefined-only")}
    python_symbols = {s for s in python_symbols if re.match(r"_?Py", s)}
    assert "PyModuleDef_Init" in python_symbols
    # Everything must be declared by the headers in limited-API mode (this includes the few
    # ABI-only names such as _Py_Dealloc and _Py_NoneStruct that the headers' macros use) ...
    assert python_symbols - stable_abi_from_headers() == set()
    # ... and every public name must be on the documented list of the limited API.
    public = {s for s in python_symbols if not s.startswith("_")}
    assert public - stable_abi_from_docs() == set()


@each_module
def test_only_the_c_library_is_needed(path):
    out = subprocess.run(["readelf", "-d", library(path)], capture_output=True, text=True, check=True).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)
    assert needed
    for lib in needed:
        # The C library's loader: ld-linux* on x86-64 and ARM, ld.so.1 on MIPS.
        assert re.fullmatch(r"libc\.so\.\d+|libm\.so\.\d+|ld-linux[-\w.]*\.so\.\d+|ld\.so\.1", lib), lib


@each_module
def test_exports_only_the_module_initialisation(path):
    exported = {fields[-1] for fields in dynamic_symbols(path, "--defined-only") if fields[1:2] in (["T"], ["W"], ["D"], ["B"])}
    assert MODULES[path] in exported
    assert {s for s in exported if s.startswith("Py")} == {MODULES[path]}


# The README's table of the oldest C library each build runs on, by the machine in the ELF header.
ELF_MACHINES = {62: "x86-64", 40: "32-bit ARM"}


def oldest_glibc_in_readme():
    text = (REPO / "README.md").read_text(encoding="utf-8")
    rows = re.findall(r"^\|[^|\n]*\| (%s) \| glibc (\d+)\.(\d+) \|" % "|".join(ELF_MACHINES.values()), text, re.M)
    return {machine: (int(major), int(minor)) for machine, major, minor in rows}


def glibc_versions_needed(path):
    """{symbol: version tuple} of every C-library symbol the module binds, from its version needs."""
    out = subprocess.run(["objdump", "-T", library(path)], capture_output=True, text=True, check=True).stdout
    needed = {}
    for line in out.splitlines():
        m = re.search(r"\*UND\*\s+\S+\s+\(?(GLIBC_[^\s)]+)\)?\s+(\S+)$", line)
        if m:
            version, name = m.groups()
            assert re.fullmatch(r"GLIBC_[\d.]+", version), "%s binds %s@%s, which no other C library has" % (path, name, version)
            needed[name] = tuple(int(n) for n in version[len("GLIBC_"):].split("."))
    return needed


def test_needs_no_newer_c_library_than_the_readme_states():
    first = library(sorted(MODULES)[0])
    with open(first, "rb") as f:
        machine = ELF_MACHINES.get(int.from_bytes(f.read(20)[18:20], "little"))
    stated = oldest_glibc_in_readme()
    if machine not in stated:
        pytest.skip("the README states no oldest C library for the machine of %s" % first)
    oldest = stated[machine]
    needed = {(path, name): version for path in MODULES for name, version in glibc_versions_needed(path).items()}
    assert needed, "objdump -T shows no version of any C-library symbol"
    newer = {"%s: %s" % key: ".".join(map(str, v)) for key, v in needed.items() if v[:2] > oldest}
    assert newer == {}, "newer than glibc %d.%d, the README's oldest for %s" % (oldest + (machine,))
    # The README states the real oldest version, not merely a safe one.
    assert max(v[:2] for v in needed.values()) == oldest
