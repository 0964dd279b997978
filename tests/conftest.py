"""Test harness base: the shared package `support` on sys.path, the host stand-in and the built
modules after it (support.modules), and fixtures.

Fixtures
- host: a fresh session with a clean loop, key bindings, switches and settings (support.host.Host).
- tree: make_tree(root, {"a/b.txt": "text", "c/": None, "d.bin": b"..."}) -> root (pathlib.Path).
- run_fresh(code, env=None, timeout=60): runs code in a new /usr/bin/python3 with the same path.
- run_isolated(code, binds={...}, env=None, timeout=60, then=()): the same in a private mount
  namespace with fixed absolute paths faked (see support.children.isolation_script), then the
  shell lines `then` run.

A test fails when a callback on the interface loop raised (the host would only print it); mark a
test with @pytest.mark.callback_errors_ok when that is expected."""
import os
import pathlib
import shutil
import sys
import tempfile
import threading
import time

import pytest

_TESTS = str(pathlib.Path(__file__).resolve().parent)
if _TESTS not in sys.path:
    sys.path.insert(0, _TESTS)
pytest.register_assert_rewrite("support")

from support import children, modules  # noqa: E402

modules.use_built_modules()

import standin  # noqa: E402  (installs _ and friends)
from support.files import make_tree  # noqa: E402
from support.host import Host  # noqa: E402

# A settings file of our own for this test process (the host's /etc/enigma2/settings), read when
# the host's configuration is first imported; its folder goes when the process ends.
os.environ.setdefault("STANDIN_SETTINGS", os.path.join(standin.private_folder(), "settings"))


@pytest.hookimpl(tryfirst=True)
def pytest_configure(config):
    config.addinivalue_line("markers", "callback_errors_ok: callbacks on the loop may raise in this test")
    # The tests' own folders (tmp_path) go into a private folder removed at the end of the run,
    # so that a run leaves the temporary folder as it found it; --basetemp keeps them.
    if config.option.basetemp is None:
        config._zel_private_temp = tempfile.mkdtemp(prefix="zel-tests-")
        config.option.basetemp = os.path.join(config._zel_private_temp, "tmp")


def pytest_unconfigure(config):
    private = getattr(config, "_zel_private_temp", None)
    if private:
        shutil.rmtree(private, ignore_errors=True)


# How long the end of a test waits for the threads it started (workers of the modules, the
# stand-in's transfer worker) before it fails: a thread left running would change the next test.
THREADS_END_WITHIN = 20.0


def _wait_for_threads_started_since(before):
    deadline = time.monotonic() + THREADS_END_WITHIN
    left = []
    for t in threading.enumerate():
        if t in before or t is threading.current_thread():
            continue
        t.join(max(0.0, deadline - time.monotonic()))
        if t.is_alive():
            left.append(t.name)
    return left


@pytest.fixture
def host(request):
    before = set(threading.enumerate())
    session = standin.reset()
    h = Host(session)
    yield h
    still_running = _wait_for_threads_started_since(before)
    errs = standin.errors()
    standin.loop.reset()
    if still_running:
        pytest.fail("threads the test started still run %.0f s after it: %s" % (THREADS_END_WITHIN, ", ".join(still_running)))
    if errs and request.node.get_closest_marker("callback_errors_ok") is None:
        pytest.fail("callbacks on the interface loop raised: %s" % "; ".join("%s: %s" % (type(e).__name__, e) for e in errs))


@pytest.fixture
def tree():
    return make_tree


@pytest.fixture
def run_fresh(tmp_path):
    """run_fresh(code, env=None, timeout=60) -> CompletedProcess (text stdout/stderr).
    The child has its own settings file unless env sets STANDIN_SETTINGS."""

    def run(code, env=None, timeout=60):
        return children.run_fresh(code, tmp_path / "fresh-settings", env, timeout)

    return run


@pytest.fixture
def run_isolated(tmp_path):
    """run_isolated(code, binds={target: source or None}, env=None, timeout=60, then=()) -> CompletedProcess.

    Runs code in a fresh /usr/bin/python3 inside `unshare --mount --propagation private`
    after faking the fixed paths (see support.children.isolation_script) and running the shell
    lines `then` (more mounts). Example:
        run_isolated(code, binds={"/proc/mounts": mounts_file, "/usr/bin/rclone": fake_rclone,
                                  "/etc/enigma2": tmp_dir, "/usr/bin/fusermount3": None})"""
    counter = [0]

    def run(code, binds=None, env=None, timeout=60, then=()):
        counter[0] += 1
        work = tmp_path / ("isolated-%d" % counter[0])
        work.mkdir()
        setup = children.isolation_script(binds or {}, work) + list(then)
        return children.run_in_namespace(work, setup, code, env, timeout)

    return run
