"""How one figure is taken: the measured program (bench/child.py) run in one interpreter, under
callgrind or by the clock, with and without its steps."""
import re
import statistics
import subprocess

from interpreters import BENCH

CHILD = BENCH / "child.py"


class ChildFailed(Exception):
    pass


class Measure:
    """The figures of one interpreter (an interpreters.Interpreter)."""

    def __init__(self, interpreter):
        self.interpreter = interpreter

    def path(self, path):
        return self.interpreter.path(path)

    def run(self, scenario, impl, warm_ups, steps, argument, under_valgrind=False, write_bytecode=False):
        argv = [self.path(CHILD), scenario, impl, str(warm_ups), str(steps), argument]
        cmd, env = self.interpreter.command(argv, under_valgrind, write_bytecode)
        r = subprocess.run(cmd, capture_output=True, text=True, env=env, cwd=str(self.interpreter.work))
        if r.returncode != 0:
            raise ChildFailed("%s: %s failed (exit status %d):\n%s"
                              % (self.interpreter.name, " ".join(argv), r.returncode, r.stderr[-3000:]))
        out = {"seconds": float(re.search(r"SECONDS=([\d.]+)", r.stdout).group(1)),
               "peak": int(re.search(r"PEAK_KB=(\d+)", r.stdout).group(1))}
        if under_valgrind:
            out["instructions"] = int(re.search(r"Collected : (\d+)", r.stderr).group(1))
        return out

    def instructions(self, scenario, impl, warm_ups, steps, argument):
        """Instructions of one step: the run without the steps, then at once the run with them."""
        base = self.run(scenario, impl, warm_ups, 0, argument, True)["instructions"]
        full = self.run(scenario, impl, warm_ups, steps, argument, True)["instructions"]
        return (full - base) / steps

    def seconds(self, scenario, impls, warm_ups, steps, argument, rounds):
        """Wall seconds of one step of each of `impls`: medians over `rounds` runs, the impls
        taking turns so that a slow moment of the machine falls on all of them."""
        times = {impl: [] for impl in impls}
        for _ in range(rounds):
            for impl in impls:
                times[impl].append(self.run(scenario, impl, warm_ups, steps, argument)["seconds"] / steps)
        return tuple(statistics.median(times[impl]) for impl in impls)

    def peak(self, scenario, impl, warm_ups, argument, rounds=3):
        """The peak memory one step adds, in KiB: the median over `rounds` of the difference of
        the peak resident size of a run doing it and one only setting up (never under valgrind)."""
        added = []
        for _ in range(rounds):
            base = self.run(scenario, impl, warm_ups, 0, argument)["peak"]
            full = self.run(scenario, impl, warm_ups, 1, argument)["peak"]
            added.append(max(0, full - base))
        return statistics.median(added)
