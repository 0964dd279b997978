"""Test harness base: the host stand-in on sys.path, the built modules after it, and fixtures.

Fixtures
- host: a fresh session with a clean loop, key bindings, switches and settings (see Host).
- tree: make_tree(root, {"a/b.txt": "text", "c/": None, "d.bin": b"..."}) -> root (pathlib.Path).
- run_fresh(code, env=None, timeout=60): runs code in a new /usr/bin/python3 with the same path.
- run_isolated(code, binds={...}, env=None, timeout=60): the same in a private mount namespace
  with fixed absolute paths faked (see run_isolated below).

A test fails when a callback on the interface loop raised (the host would only print it); mark a
test with @pytest.mark.callback_errors_ok when that is expected."""
import importlib.abc
import os
import pathlib
import shlex
import subprocess
import sys
import tempfile

import pytest

REPO = pathlib.Path(__file__).resolve().parent.parent
STANDIN_PATH = REPO / "standin" / "python"
MODULE_ROOT = pathlib.Path(os.environ.get("ZEL_MODULE_ROOT", REPO / "build" / "python")).resolve()
PYTHON = "/usr/bin/python3"

# Built modules and where they are installed under the module root.
BUILT_MODULES = {
    "Plugins.SystemPlugins.FileManagerZEL.main": "Plugins/SystemPlugins/FileManagerZEL/main.abi3.so",
    "Plugins.Extensions.IMDbZEL.plugin": "Plugins/Extensions/IMDbZEL/plugin.abi3.so",
    "Plugins.Extensions.DovrikZEL.gt.core": "Plugins/Extensions/DovrikZEL/gt/core.abi3.so",
    "Plugins.Extensions.SubtitleFramework.seekers.ZELseeker.service":
        "Plugins/Extensions/SubtitleFramework/seekers/ZELseeker/service.abi3.so",
    "_pyglue_selftest": "_pyglue_selftest.abi3.so",
}

for p in (str(STANDIN_PATH), str(MODULE_ROOT)):
    while p in sys.path:
        sys.path.remove(p)
sys.path.insert(0, str(STANDIN_PATH))
sys.path.insert(1, str(MODULE_ROOT))
# A settings file of our own for this test process (the host's /etc/enigma2/settings).
_SETTINGS_DIR = tempfile.mkdtemp(prefix="standin-settings-")
os.environ.setdefault("STANDIN_SETTINGS", os.path.join(_SETTINGS_DIR, "settings"))


class _MissingBuiltModule(importlib.abc.MetaPathFinder):
    """Last on sys.meta_path: a built module that nothing found gets a clear error."""

    def find_spec(self, fullname, path=None, target=None):
        if fullname in BUILT_MODULES:
            where = MODULE_ROOT / BUILT_MODULES[fullname]
            raise ModuleNotFoundError(
                "built module %s not found (looked for %s): build and install it with "
                "cmake --build build-<you> && cmake --install build-<you> --prefix build-<you>/python, "
                "then run with ZEL_MODULE_ROOT=$PWD/build-<you>/python" % (fullname, where), name=fullname)
        return None


sys.meta_path.append(_MissingBuiltModule())

import standin  # noqa: E402  (installs _ and friends, reads the settings file)


def pytest_configure(config):
    config.addinivalue_line("markers", "callback_errors_ok: callbacks on the loop may raise in this test")


class Host:
    """What a test drives: the session, the keys and the interface loop.

    host.session        the host session (host.nav its Navigation)
    host.open(cls, ...) session.open, then the loop's due work
    host.press(name)    offer an action name to the bound key maps; True when handled
    host.keys(*names)   press several, settling the loop after each
    host.run(s), host.run_until(pred, timeout=5), host.run_pending(), host.advance(s)
    host.texts(screen)  {widget: text}; host.overlays() shown instantiated dialogs
    host.current        the current dialog
    """

    def __init__(self, session):
        self.session = session
        self.nav = session.nav
        self.standin = standin

    @property
    def current(self):
        return self.session.current_dialog

    def open(self, cls, *args, **kwargs):
        dlg = self.session.open(cls, *args, **kwargs)
        standin.run_pending()
        return dlg

    def press(self, name):
        return standin.press(name)

    def keys(self, *names):
        return standin.press_keys(*names)

    def run(self, seconds):
        standin.run(seconds)

    def run_until(self, predicate, timeout=5.0):
        standin.run_until(predicate, timeout)

    def run_pending(self):
        return standin.run_pending()

    def advance(self, seconds):
        standin.advance(seconds)

    def texts(self, screen=None):
        return standin.texts(screen if screen is not None else self.current)

    def overlays(self):
        return standin.shown_overlays(self.session)


@pytest.fixture
def host(request):
    session = standin.reset()
    h = Host(session)
    yield h
    errs = standin.errors()
    standin.loop.reset()
    if errs and request.node.get_closest_marker("callback_errors_ok") is None:
        pytest.fail("callbacks on the interface loop raised: %s" % "; ".join("%s: %s" % (type(e).__name__, e) for e in errs))


def make_tree(root, entries):
    """Creates files and folders under root from {relative path: content}; a path ending
    in "/" (or content None) is a folder; str content is written as UTF-8, bytes as is."""
    root = pathlib.Path(root)
    for rel, content in entries.items():
        p = root / rel
        if rel.endswith("/") or content is None:
            p.mkdir(parents=True, exist_ok=True)
            continue
        p.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(content, bytes):
            p.write_bytes(content)
        else:
            p.write_text(content, encoding="utf-8")
    return root


@pytest.fixture
def tree():
    return make_tree


def _child_env(env):
    e = dict(os.environ)
    e["PYTHONPATH"] = os.pathsep.join([str(STANDIN_PATH), str(MODULE_ROOT)])
    e["ZEL_MODULE_ROOT"] = str(MODULE_ROOT)
    if env:
        e.update({k: str(v) for k, v in env.items()})
    return e


@pytest.fixture
def run_fresh(tmp_path):
    """run_fresh(code, env=None, timeout=60) -> CompletedProcess (text stdout/stderr).
    The child has its own settings file unless env sets STANDIN_SETTINGS."""

    def run(code, env=None, timeout=60):
        e = _child_env({"STANDIN_SETTINGS": str(tmp_path / "fresh-settings")})
        if env:
            e.update({k: str(v) for k, v in env.items()})
        return subprocess.run([PYTHON, "-c", code], env=e, capture_output=True, text=True, timeout=timeout)

    return run


def isolation_script(binds, workdir):
    """Shell commands that fake fixed absolute paths inside a private mount namespace.

    binds = {target: source}: source is a file or folder bind-mounted over target; None makes
    target absent. A missing target (or a missing parent) is made in an overlay of its nearest
    existing folder, so nothing of the machine's folders changes. Targets under /proc replace
    /proc with a folder holding only the given files (the test's python then has no other /proc)."""
    workdir = pathlib.Path(workdir)
    cmds = ["set -e"]
    overlaid = set()
    n = 0
    q = shlex.quote

    def overlay(d):
        nonlocal n
        for o in overlaid:
            if d == o or d.startswith(o.rstrip("/") + "/"):
                return
        n += 1
        up, wk = workdir / ("up%d" % n), workdir / ("wk%d" % n)
        up.mkdir()
        wk.mkdir()
        cmds.append("mount -t overlay overlay -o lowerdir=%s,upperdir=%s,workdir=%s %s" % (q(d), q(str(up)), q(str(wk)), q(d)))
        overlaid.add(d)

    proc_files = {t: s for t, s in binds.items() if t == "/proc" or t.startswith("/proc/")}
    others = {t: s for t, s in binds.items() if t not in proc_files}
    for target in sorted(others, key=lambda t: (t.count("/"), t)):
        source = others[target]
        target = os.path.normpath(target)
        if source is None:
            if os.path.lexists(target):
                overlay(os.path.dirname(target))
                cmds.append("rm -rf %s" % q(target))
            continue
        source = str(source)
        if not os.path.lexists(target):
            anc = os.path.dirname(target)
            while not os.path.isdir(anc):
                anc = os.path.dirname(anc)
            overlay(anc)
            cmds.append("mkdir -p %s" % q(os.path.dirname(target)))
            if os.path.isdir(source):
                cmds.append("mkdir -p %s" % q(target))
            else:
                cmds.append(": > %s" % q(target))
        elif os.path.islink(target):
            overlay(os.path.dirname(target))
            cmds.append("rm -f %s" % q(target))
            cmds.append(("mkdir -p %s" if os.path.isdir(source) else ": > %s") % q(target))
        cmds.append("mount --bind %s %s" % (q(source), q(target)))
    if proc_files:
        fake = workdir / "proc"
        fake.mkdir()
        for t, s in proc_files.items():
            rel = os.path.relpath(t, "/proc")
            dst = fake / rel
            dst.parent.mkdir(parents=True, exist_ok=True)
            if s is not None:
                dst.write_bytes(pathlib.Path(s).read_bytes())
        cmds.append("mount --bind %s /proc" % q(str(fake)))
    return cmds


@pytest.fixture
def run_isolated(tmp_path):
    """run_isolated(code, binds={target: source or None}, env=None, timeout=60) -> CompletedProcess.

    Runs code in a fresh /usr/bin/python3 inside `unshare --mount --propagation private`
    after faking the fixed paths (see isolation_script). Example:
        run_isolated(code, binds={"/proc/mounts": mounts_file, "/usr/bin/rclone": fake_rclone,
                                  "/etc/enigma2": tmp_dir, "/usr/bin/fusermount3": None})"""
    counter = [0]

    def run(code, binds=None, env=None, timeout=60):
        counter[0] += 1
        work = tmp_path / ("isolated-%d" % counter[0])
        work.mkdir()
        script = isolation_script(binds or {}, work)
        (work / "code.py").write_text(code)
        script.append("exec %s %s" % (PYTHON, shlex.quote(str(work / "code.py"))))
        (work / "run.sh").write_text("\n".join(script) + "\n")
        e = _child_env({"STANDIN_SETTINGS": str(work / "settings")})
        if env:
            e.update({k: str(v) for k, v in env.items()})
        return subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", str(work / "run.sh")],
                              env=e, capture_output=True, text=True, timeout=timeout)

    return run
