"""Threads: blocking waits release the GIL, workers hand their work to the interface thread,
their errors are unraisable, and a worker waiting at interpreter exit does not abort it."""
import sys
import threading
import time

import pytest

import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)


def test_blocking_waits_release_the_gil():
    ticks = []
    stop = time.monotonic() + 0.3

    def spin():
        while time.monotonic() < stop:
            ticks.append(1)
            time.sleep(0.01)

    t = threading.Thread(target=spin)
    t.start()
    sg.sleep(0.3)
    sg.run_shell("sleep 0.1")
    t.join()
    assert len(ticks) > 5


def test_worker_hands_its_result_to_the_interface_thread(host):
    got = []

    def on_ui(worker_name):
        got.append((worker_name, threading.current_thread() is threading.main_thread()))

    thread = sg.start_worker("refresh", 0.2, on_ui)
    assert thread.name == "refresh"
    assert got == []  # the worker is still sleeping; nothing ran on the interface thread yet
    host.run_until(lambda: got, timeout=5)
    assert got == [("refresh", True)]
    thread.join(2)
    # Once the last worker has ended and its work is done, the hand-off timer stops.
    host.run(0.1)
    assert not thread.is_alive()
    assert host.standin.loop.next_due() is None


@pytest.mark.filterwarnings("ignore::pytest.PytestUnhandledThreadExceptionWarning")
@pytest.mark.filterwarnings("ignore::pytest.PytestUnraisableExceptionWarning")
@pytest.mark.parametrize("failure", ["int", "the timer cannot start"])
def test_a_failed_worker_still_lets_the_hand_off_timer_stop(host, failure):
    if failure == "the timer cannot start":
        real = sys.modules.pop("enigma")
        sys.modules["enigma"] = None  # the import fails
        try:
            with pytest.raises(ImportError):
                sg.start_worker("never", 0, print)
        finally:
            sys.modules["enigma"] = real
    got = []
    thread = sg.start_worker("w", 0.05, got.append, "int" if failure == "int" else "")
    host.run_until(lambda: got, timeout=5)
    thread.join(5)
    host.run(0.1)
    assert host.standin.loop.next_due() is None


def test_errors_of_workers_and_hand_offs_are_unraisable(host, monkeypatch):
    seen = []
    monkeypatch.setattr(sys, "unraisablehook", lambda u: seen.append((u.exc_type, str(u.exc_value), u.object)))
    for kept in ("last_value", "last_traceback", "last_exc"):
        monkeypatch.delattr(sys, kept, raising=False)

    def fail(name):
        raise KeyError(name)

    workers = [sg.start_worker("posted", 0, fail), sg.start_worker("error", 0, print, "error"),
               sg.start_worker("int", 0, print, "int")]
    host.run_until(lambda: len(seen) == 3, timeout=5)
    for w in workers:
        w.join(5)
    by_text = {text: (kind, where) for kind, text, where in seen}
    assert by_text["'posted'"] == (KeyError, fail)
    assert by_text["the body failed"] == (ValueError, workers[1])
    assert by_text["unknown C++ exception"] == (SystemError, workers[2])
    # Nothing keeps the failing frames (and the screens they hold) alive.
    assert [k for k in ("last_value", "last_traceback", "last_exc") if hasattr(sys, k)] == []


def test_cpp_work_handed_to_the_interface_thread(host, monkeypatch):
    seen = []
    monkeypatch.setattr(sys, "unraisablehook", lambda u: seen.append((str(u.exc_value), u.object.__name__)))
    got = []
    sg.start_worker_cpp(lambda name: got.append((name, threading.current_thread() is threading.main_thread()))).join(5)
    sg.start_worker_cpp(got.append, True).join(5)
    host.run_until(lambda: got and seen, timeout=5)
    assert got == [("cpp", True)]
    assert seen == [("C++ work failed", "drain_ui_queue")]
    host.run(0.1)
    assert host.standin.loop.next_due() is None


def test_a_system_exit_in_a_handed_over_call_does_not_end_the_process(run_fresh):
    proc = run_fresh("""
import sys, standin
import _pyglue_selftest as sg
seen = []
sys.unraisablehook = lambda u: seen.append(u.exc_type.__name__)
def leave(name):
    raise SystemExit(3)
sg.start_worker("w", 0, leave).join(5)
standin.run_until(lambda: seen, 5)
print("still running after", seen)
""")
    assert (proc.returncode, proc.stdout) == (0, "still running after ['SystemExit']\n"), proc.stderr


# A worker that waits while the interpreter finalises: an object whose __del__ sleeps at exit
# releases the GIL in the middle of finalisation, so the worker's wait ends then.
EXIT_WHILE_WAITING = """
import functools, threading, time
import _pyglue_selftest as sg

class SlowAtExit:
    def __del__(self):
        time.sleep(1)

keep = SlowAtExit()
%s
time.sleep(0.05)
"""


# A worker describing a caught error (Error::what) while the interpreter exits: the error's
# __str__ waits, in Python or in the layer.
DESCRIBED_AT_EXIT = """
class Slow(Exception):
    __str__ = eval("lambda self: (wait(0.3), 'slow')[1]", {"wait": %s})
fail = eval("lambda: (_ for _ in ()).throw(Slow())", {"Slow": Slow})
threading.Thread(target=sg.catch_and_describe, args=(fail,), daemon=True).start()
"""

# A worker dropping in C++ the last reference to an object whose __del__ waits.
DROPPED_AT_EXIT = """
class Slow:
    __del__ = eval("lambda self: wait(0.3)", {"wait": %s})
sg.start_worker_dropping(eval("lambda: Slow()", {"Slow": Slow}))
"""


@pytest.mark.parametrize("start", [
    "threading.Thread(target=sg.sleep, args=(0.3,), daemon=True).start()",
    "threading.Thread(target=sg.run_shell, args=('sleep 0.3',), daemon=True).start()",
    "sg.start_worker('w', 0.3, print)",
    # Python's own wait below C++ frames: the thread is ended by the interpreter, through them.
    "threading.Thread(target=sg.call_through, args=(functools.partial(time.sleep, 0.3),), daemon=True).start()",
    # A worker's error reported while the interpreter exits: the hook waits, and the thread is
    # ended inside it, below the layer's report.
    "import sys\nsys.unraisablehook = eval('lambda u: sleep(0.3)', {'sleep': time.sleep})\n"
    "sg.start_worker('w', 0, print, 'error')",
    DESCRIBED_AT_EXIT % "time.sleep",
    DESCRIBED_AT_EXIT % "sg.sleep",
    DROPPED_AT_EXIT % "time.sleep",
    DROPPED_AT_EXIT % "sg.sleep",
], ids=["sleep_seconds", "run_shell", "start_worker", "time.sleep below the layer", "error reported at exit",
        "error described at exit", "error described at exit, waiting in the layer",
        "last reference dropped at exit", "last reference dropped at exit, waiting in the layer"])
def test_a_waiting_worker_does_not_abort_the_interpreter_exit(run_fresh, start):
    proc = run_fresh(EXIT_WHILE_WAITING % start)
    assert proc.returncode == 0, proc.stderr
    assert proc.stderr == ""


def test_work_handed_over_on_the_interface_thread_runs_without_any_worker(run_fresh):
    """The module's set-up names the interface thread: a hand-off made there before any worker
    was started runs from the host timer all the same."""
    proc = run_fresh("""
import standin
import _pyglue_selftest as sg
got = []
sg.post_here(lambda: got.append("ran"))
standin.run_until(lambda: got, 5)
print(got)
""")
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.split() == ["['ran']"]
