"""Where the host stand-in and the built modules are, and the import path a test process uses.

ZEL_MODULE_ROOT names another install root than build/python; the C++ layer's test module, built
beside the install tree and never installed, is looked for in <build>/selftest or in
ZEL_SELFTEST_ROOT."""
import importlib.abc
import os
import pathlib
import sys

TESTS = pathlib.Path(__file__).resolve().parent.parent
REPO = TESTS.parent
STANDIN_PATH = REPO / "standin" / "python"
MODULE_ROOT = pathlib.Path(os.environ.get("ZEL_MODULE_ROOT", REPO / "build" / "python")).resolve()
PYTHON = "/usr/bin/python3"
SELFTEST_ROOT = pathlib.Path(os.environ.get("ZEL_SELFTEST_ROOT", MODULE_ROOT.parent / "selftest")).resolve()

# Built modules and where they are installed under the module root.
BUILT_MODULES = {
    "Plugins.SystemPlugins.FileManagerZEL.main": "Plugins/SystemPlugins/FileManagerZEL/main.abi3.so",
    "Plugins.Extensions.IMDbZEL.plugin": "Plugins/Extensions/IMDbZEL/plugin.abi3.so",
    "Plugins.Extensions.DovrikZEL.gt.core": "Plugins/Extensions/DovrikZEL/gt/core.abi3.so",
    "Plugins.Extensions.SubtitleFramework.seekers.ZELseeker.service":
        "Plugins/Extensions/SubtitleFramework/seekers/ZELseeker/service.abi3.so",
    "_pyglue_selftest": SELFTEST_ROOT / "_pyglue_selftest.abi3.so",
}


class MissingBuiltModule(importlib.abc.MetaPathFinder):
    """Last on sys.meta_path: a built module that nothing found gets a clear error."""

    def find_spec(self, fullname, path=None, target=None):
        if fullname in BUILT_MODULES:
            where = MODULE_ROOT / BUILT_MODULES[fullname]
            raise ModuleNotFoundError(
                "built module %s not found (looked for %s): build and install it with "
                "cmake --build build-<you> && cmake --install build-<you> --prefix build-<you>/python, "
                "then run with ZEL_MODULE_ROOT=$PWD/build-<you>/python" % (fullname, where), name=fullname)
        return None


def use_built_modules():
    """Puts the stand-in first on sys.path and the built modules after it, and makes a built
    module that is missing fail with a clear error."""
    for p in (str(STANDIN_PATH), str(MODULE_ROOT), str(SELFTEST_ROOT)):
        while p in sys.path:
            sys.path.remove(p)
    sys.path.insert(0, str(STANDIN_PATH))
    sys.path.insert(1, str(MODULE_ROOT))
    sys.path.insert(2, str(SELFTEST_ROOT))
    if not any(isinstance(f, MissingBuiltModule) for f in sys.meta_path):
        sys.meta_path.append(MissingBuiltModule())
