"""The built main.abi3.so: it binds only to the stable Python ABI and needs only the C library."""
import os
import pathlib
import re
import subprocess
import sysconfig

import pytest

REPO = pathlib.Path(__file__).resolve().parents[2]
MODULE_ROOT = pathlib.Path(os.environ.get("ZEL_MODULE_ROOT", REPO / "build" / "python")).resolve()
LIBRARY = MODULE_ROOT / "Plugins/SystemPlugins/FileManagerZEL/main.abi3.so"
# The Python documentation lists every item of the limited API (Debian: python3.11-doc).
STABLE_ABI_PAGE = pathlib.Path("/usr/share/doc/python3.11/html/c-api/stable.html")


def stable_abi_from_docs():
    text = STABLE_ABI_PAGE.read_text(encoding="utf-8")
    start = text.index('id="stable-abi-list"')
    section = text[start:text.index("</ul>", start)]
    return set(re.findall(r'<span class="pre">(\w+)(?:\(\))?</span>', section))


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


def undefined_symbols():
    out = subprocess.run(["nm", "-D", "--undefined-only", str(LIBRARY)], capture_output=True, text=True,
                         check=True).stdout
    return {line.split()[-1].split("@")[0] for line in out.splitlines() if line.strip()}


@pytest.fixture(scope="module")
def python_symbols():
    assert LIBRARY.exists(), "build and install main first: %s" % LIBRARY
    return {s for s in undefined_symbols() if re.match(r"_?Py|_Py", s)}


def test_python_symbols_are_all_in_the_stable_abi(python_symbols):
    assert "PyModuleDef_Init" in python_symbols
    # Everything must be declared by the headers in limited-API mode (this includes the few
    # ABI-only names such as _Py_Dealloc and _Py_NoneStruct that the headers' macros use) ...
    assert python_symbols - stable_abi_from_headers() == set()
    # ... and every public name must be on the documented list of the limited API.
    if STABLE_ABI_PAGE.exists():
        public = {s for s in python_symbols if not s.startswith("_")}
        assert public - stable_abi_from_docs() == set()


def test_only_the_c_library_is_needed():
    out = subprocess.run(["readelf", "-d", str(LIBRARY)], capture_output=True, text=True, check=True).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)
    assert needed
    for lib in needed:
        assert re.fullmatch(r"libc\.so\.\d+|libm\.so\.\d+|ld-linux[-\w.]*\.so\.\d+", lib), lib


def test_exports_only_the_module_initialisation():
    out = subprocess.run(["nm", "-D", "--defined-only", str(LIBRARY)], capture_output=True, text=True,
                         check=True).stdout
    exported = {line.split()[-1] for line in out.splitlines() if line.split()[1:2] in (["T"], ["W"], ["D"], ["B"])}
    assert "PyInit_main" in exported
    assert {s for s in exported if s.startswith("Py")} == {"PyInit_main"}
