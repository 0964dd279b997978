"""How one figure is taken: the measured program (bench/child.py) run in one interpreter, under
callgrind or by the clock, with and without its steps."""
import os
import re
import statistics
import subprocess
import threading

from interpreters import BENCH

CHILD = BENCH / "child.py"


class ChildFailed(Exception):
    pass


_processor = threading.local()


def use_processor(number):
    """The processor that programs timed by the clock from this thread run on."""
    _processor.number = number


def processor():
    number = getattr(_processor, "number", None)
    return max(os.sched_getaffinity(0)) if number is None else number


class Measure:
    """The figures of one interpreter (an interpreters.Interpreter)."""

    def __init__(self, interpreter):
        self.interpreter = interpreter

    def path(self, path):
        return self.interpreter.path(path)

    def run(self, scenario, impl, warm_ups, steps, argument, under_valgrind=False, write_bytecode=False,
            each=False):
        # The count of steps has a fixed width: a run with the steps and one without have command
        # lines of the same length, and so the same memory layout (which moved a count of 3.13's
        # by a few million instructions).
        argv = [self.path(CHILD), scenario, impl, str(warm_ups), "%06d" % steps, argument]
        if each:
            argv.append("each=%d" % processor())
        cmd, env = self.interpreter.command(argv, under_valgrind, write_bytecode)
        r = subprocess.run(cmd, capture_output=True, text=True, env=env, cwd=str(self.interpreter.work))
        if r.returncode != 0:
            raise ChildFailed("%s: %s failed (exit status %d):\n%s"
                              % (self.interpreter.name, " ".join(argv), r.returncode, r.stderr[-3000:]))
        out = {"seconds": float(re.search(r"SECONDS=([\d.]+)", r.stdout).group(1)),
               "added peak": int(re.search(r"ADDED_PEAK_KB=(-?\d+)", r.stdout).group(1))}
        if each:
            out["step seconds"] = [float(v) for v in re.search(r"STEP_SECONDS=([\d.,]+)", r.stdout).group(1).split(",")]
        if under_valgrind:
            out["instructions"] = int(re.search(r"Collected : (\d+)", r.stderr).group(1))
        return out

    def instructions(self, scenario, impl, warm_ups, steps, argument):
        """Instructions of one step: the run without the steps, then at once the run with them."""
        base = self.run(scenario, impl, warm_ups, 0, argument, True)["instructions"]
        full = self.run(scenario, impl, warm_ups, steps, argument, True)["instructions"]
        return (full - base) / steps

    def seconds(self, scenario, impls, warm_ups, steps, argument, rounds):
        """Wall seconds of one step of each of `impls`: the median of every step timed in
        `rounds` runs, the impls taking turns so that a slow moment of the machine falls on all
        of them."""
        times = {impl: [] for impl in impls}
        for _ in range(rounds):
            for impl in impls:
                times[impl] += self.run(scenario, impl, warm_ups, steps, argument, each=True)["step seconds"]
        return tuple(statistics.median(times[impl]) for impl in impls)

    def peak(self, scenario, impl, warm_ups, argument, rounds=3):
        """The peak memory one step adds, in KiB: the median over `rounds` runs of how far the
        resident size rose above what it was before the step (never under valgrind)."""
        return statistics.median(self.run(scenario, impl, warm_ups, 1, argument)["added peak"] for _ in range(rounds))
