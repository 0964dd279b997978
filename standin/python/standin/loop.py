"""The interface loop of the stand-in host.

One deterministic loop stands for the receiver's main loop: eTimer objects are scheduled on it,
worker threads hand calls to it through call_from_thread(), and tests drive it explicitly with
run(), run_until() and run_pending() (or advance() to move the clock on without waiting).

Order of work on each turn: calls handed over from threads first (in the order they arrived),
then the due timer with the earliest due time (ties: the one started first).
"""
import itertools
import sys
import threading
import time
import traceback
from collections import deque


class LoopDoesNotSettle(RuntimeError):
    pass


class Loop:
    # A run_pending() that keeps finding new due work after this many steps is a busy loop
    # (a repeating 0 ms timer, or a callback that re-arms itself at 0 ms forever).
    MAX_PENDING_STEPS = 100000

    def __init__(self):
        self.cond = threading.Condition(threading.RLock())
        self._timers = set()
        self._queue = deque()
        self._seq = itertools.count()
        self._skew = 0.0
        self._frozen = None       # the loop time while advance() runs (the clock stands still)
        self.errors = []          # exceptions raised by callbacks (printed like the host does)
        self.thread = None        # the thread that last ran the loop (the interface thread)

    # -- clock -----------------------------------------------------------------------------
    def now(self):
        frozen = self._frozen
        if frozen is not None:
            return frozen
        return time.monotonic() + self._skew

    # -- used by eTimer --------------------------------------------------------------------
    def schedule(self, timer, msec):
        with self.cond:
            timer._due = self.now() + max(0, msec) / 1000.0
            timer._seq = next(self._seq)
            self._timers.add(timer)
            self.cond.notify_all()

    def cancel(self, timer):
        with self.cond:
            self._timers.discard(timer)

    def is_scheduled(self, timer):
        with self.cond:
            return timer in self._timers

    # -- hand-over from any thread ---------------------------------------------------------
    def call_from_thread(self, fn, *args):
        with self.cond:
            self._queue.append((fn, args))
            self.cond.notify_all()

    # -- driving ---------------------------------------------------------------------------
    def reset(self):
        with self.cond:
            self._timers.clear()
            self._queue.clear()
            self.errors = []
            self._skew = 0.0
            self._frozen = None

    def has_calls(self):
        """Whether calls handed over from threads wait for the loop."""
        with self.cond:
            return bool(self._queue)

    def _next_timer(self):
        best = None
        for t in self._timers:
            if best is None or (t._due, t._seq) < (best._due, best._seq):
                best = t
        return best

    def next_due(self):
        """Loop time of the next timer, or None."""
        with self.cond:
            t = self._next_timer()
            return None if t is None else t._due

    def step(self):
        """Does one unit of due work. Returns False when nothing is due now."""
        with self.cond:
            self.thread = threading.current_thread()
            if self._queue:
                fn, args = self._queue.popleft()
                work = lambda: fn(*args)
            else:
                t = self._next_timer()
                if t is None or t._due > self.now():
                    return False
                if t._single:
                    self._timers.discard(t)
                else:
                    t._due += t._interval / 1000.0
                    t._seq = next(self._seq)
                work = t._fire
        self._invoke(work)
        return True

    def _invoke(self, work):
        try:
            work()
        except Exception as e:  # the host prints a callback's error and goes on
            self.errors.append(e)
            traceback.print_exc(file=sys.stderr)

    def run_pending(self):
        """Runs everything due now, including 0 ms timers armed on the way. Returns the count."""
        n = 0
        while self.step():
            n += 1
            if n > self.MAX_PENDING_STEPS:
                raise LoopDoesNotSettle("the interface loop keeps finding due work")
        return n

    def _wait(self, seconds):
        with self.cond:
            if self._queue:
                return
            t = self._next_timer()
            if t is not None:
                seconds = min(seconds, max(0.0, t._due - self.now()))
            if seconds > 0:
                self.cond.wait(seconds)

    def wait(self, seconds):
        """Waits up to `seconds` of real time for a hand-over or the next timer, without running
        anything."""
        self._wait(seconds)

    def run(self, seconds):
        """Runs the loop for `seconds` of real time."""
        deadline = time.monotonic() + seconds
        while True:
            self.run_pending()
            left = deadline - time.monotonic()
            if left <= 0:
                return
            self._wait(left)

    def run_until(self, predicate, timeout=5.0, poll=0.01):
        """Runs the loop until predicate() is true; raises TimeoutError after `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while True:
            if predicate():
                return
            if self.step():
                continue
            left = deadline - time.monotonic()
            if left <= 0:
                if predicate():
                    return
                raise TimeoutError("condition not met within %.3g s" % timeout)
            self._wait(min(left, poll))

    def advance(self, seconds):
        """Moves the loop clock on by `seconds` at once, firing the timers that fall due on the
        way in order. The clock stands still while it does: no real time passes inside
        advance(), so a timer that a callback re-arms counts from the loop time at which that
        callback fired, however long the callback took. Worker threads keep real time: use it
        only where no thread is involved."""
        with self.cond:
            self._frozen = self.now()
            target = self._frozen + max(0.0, seconds)
        try:
            while True:
                self.run_pending()
                with self.cond:
                    t = self._next_timer()
                    if t is None or t._due > target:
                        self._frozen = target
                        break
                    self._frozen = max(self._frozen, t._due)
            self.run_pending()
        finally:
            # The clock goes on from where advance() left it.
            with self.cond:
                self._skew = self._frozen - time.monotonic()
                self._frozen = None

loop = Loop()
