"""Child interpreters (/usr/bin/python3) with the test process's path: the stand-in, the built
modules and this package, so child code can `import standin` and `from support... import`.

- run_fresh(code, settings): code in a new interpreter.
- run_in_namespace(work, setup, code): code in a private mount namespace after shell commands
  run there as root (mounts); isolation_script(binds, work) gives such commands for faking
  fixed absolute paths.
Each child has its own settings file (the host's /etc/enigma2/settings) unless env sets
STANDIN_SETTINGS, and its own temporary folder (TMPDIR), removed when it ends: what a child
leaves there is gone with it.

Where no private mount namespace can be made (a container without the capability), a test that
asks for one is skipped with the reason; the first such test finds out, once per run.
ZEL_TEST_UNSHARE names the unshare program to use (default: unshare from PATH)."""
import contextlib
import functools
import os
import pathlib
import shlex
import shutil
import subprocess
import tempfile

import pytest

from support.modules import MODULE_ROOT, PYTHON, SELFTEST_ROOT, STANDIN_PATH, TESTS


def child_env(env=None):
    """The environment of a child interpreter: this one's, with the path set and `env` over it."""
    e = dict(os.environ)
    e["PYTHONPATH"] = os.pathsep.join([str(STANDIN_PATH), str(MODULE_ROOT), str(SELFTEST_ROOT), str(TESTS)])
    e["ZEL_MODULE_ROOT"] = str(MODULE_ROOT)
    e["ZEL_SELFTEST_ROOT"] = str(SELFTEST_ROOT)
    if env:
        e.update({k: str(v) for k, v in env.items()})
    return e


@contextlib.contextmanager
def child_temp_folder():
    """A temporary folder for one child (its TMPDIR), removed with what is in it afterwards."""
    folder = tempfile.mkdtemp(prefix="child-")
    try:
        yield folder
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run_fresh(code, settings, env=None, timeout=60):
    """Runs `code` with `python -c`; `settings` is the child's settings file.
    Returns the CompletedProcess (text stdout/stderr)."""
    with child_temp_folder() as temp:
        e = child_env({"STANDIN_SETTINGS": settings, "TMPDIR": temp, **(env or {})})
        return subprocess.run([PYTHON, "-c", code], env=e, capture_output=True, text=True, timeout=timeout)


def unshare_program():
    return os.environ.get("ZEL_TEST_UNSHARE", "unshare")


@functools.lru_cache(maxsize=None)
def namespace_unavailable():
    """None where a private mount namespace with bind and overlay mounts can be made here, else
    why not (one line). Asked once per run."""
    with tempfile.TemporaryDirectory(prefix="namespace-probe-") as d:
        lower, upper, work = (os.path.join(d, n) for n in ("lower", "upper", "work"))
        for folder in (lower, upper, work):
            os.mkdir(folder)
        q = shlex.quote
        probe = "mount --bind %s %s && mount -t overlay overlay -o lowerdir=%s,upperdir=%s,workdir=%s %s" % (
            q(d), q(d), q(lower), q(upper), q(work), q(lower))
        try:
            proc = subprocess.run([unshare_program(), "--mount", "--propagation", "private", "sh", "-c", probe],
                                  capture_output=True, text=True, timeout=30)
        except (OSError, subprocess.TimeoutExpired) as e:
            return "no private mount namespace can be made here (%s: %s)" % (unshare_program(), e)
    if proc.returncode != 0:
        said = " ".join((proc.stderr or proc.stdout).split()) or "exit status %d" % proc.returncode
        return "no private mount namespace can be made here (%s --mount: %s)" % (unshare_program(), said)
    return None


def require_namespace():
    """Skips the running test where no private mount namespace can be made."""
    reason = namespace_unavailable()
    if reason:
        pytest.skip(reason)


def run_in_namespace(work, setup, code, env=None, timeout=60):
    """Runs the shell commands `setup` (a list of lines) and then the Python `code` inside
    `unshare --mount --propagation private`; `work` is a folder of this run (the script, the
    code and the settings file go there). Returns the CompletedProcess; skips the test where no
    such namespace can be made."""
    require_namespace()
    work = pathlib.Path(work)
    (work / "code.py").write_text(code)
    script = ["set -e"] + list(setup) + ["exec %s %s" % (PYTHON, shlex.quote(str(work / "code.py")))]
    (work / "run.sh").write_text("\n".join(script) + "\n")
    with child_temp_folder() as temp:
        e = child_env({"STANDIN_SETTINGS": work / "settings", "TMPDIR": temp, **(env or {})})
        return subprocess.run([unshare_program(), "--mount", "--propagation", "private", "sh", str(work / "run.sh")],
                              env=e, capture_output=True, text=True, timeout=timeout)


def isolation_script(binds, workdir):
    """Shell commands that fake fixed absolute paths inside a private mount namespace.

    binds = {target: source}: source is a file or folder bind-mounted over target; None makes
    target absent. A missing target (or a missing parent) is made in an overlay of its nearest
    existing folder, so nothing of the machine's folders changes (standin.private_paths).
    Targets under /proc replace /proc with a folder holding only the given files (the test's
    python then has no other /proc)."""
    from standin.private_paths import mount_commands
    workdir = pathlib.Path(workdir)
    proc_files = {t: s for t, s in binds.items() if t == "/proc" or t.startswith("/proc/")}
    cmds = mount_commands({t: s for t, s in binds.items() if t not in proc_files}, workdir)
    if proc_files:
        fake = workdir / "proc"
        fake.mkdir()
        for t, s in proc_files.items():
            rel = os.path.relpath(t, "/proc")
            dst = fake / rel
            dst.parent.mkdir(parents=True, exist_ok=True)
            if s is not None:
                dst.write_bytes(pathlib.Path(s).read_bytes())
        cmds.append("mount --bind %s /proc" % shlex.quote(str(fake)))
    return cmds
