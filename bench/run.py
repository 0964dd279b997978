#!/usr/bin/env python3
"""The benchmark: the native modules against plain Python doing the same work, side by side.

    /usr/bin/python3 bench/run.py [--small] [--clock] [--jobs N] [--only TEXT]

It builds nothing: it uses the installed modules of build/python (or ZEL_MODULE_ROOT). Each
comparison runs ours and the plain-Python peer (bench/peers.py) on generated files and folders,
and prints one line with both figures and the ratio. With valgrind installed the figures are
instruction counts from callgrind (each the difference of a run doing the steps and one that
only sets up); otherwise, or with --clock, medians of paired wall-clock runs. --small uses
small sizes only (a quick check that it still runs, as CI does). It reports figures and does
not judge them: its exit status is not 0 only when a measured program failed."""
import argparse
import concurrent.futures
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

BENCH = pathlib.Path(__file__).resolve().parent
CHILD = BENCH / "child.py"
PYTHON = "/usr/bin/python3"
KEYS = ["down", "page down", "pane switch", "OK into a folder", "refresh"]
# Steps a repetition of each key makes (pane switch: right then left; OK: into the folder and back).
KEY_PRESSES = {"pane switch": 2, "OK into a folder": 2}


class ChildFailed(Exception):
    pass


def generate_text(path, mib):
    line = "Line %07d: Šđčćž text of a viewer, with some words to make it longer than a few.\n"
    target = int(mib * 1024 * 1024)
    with open(path, "w", encoding="utf-8", newline="") as f:
        written, i = 0, 0
        while written < target:
            piece = line % i
            f.write(piece)
            written += len(piece.encode("utf-8"))
            i += 1
    pathlib.Path(str(path) + ".small").write_text("one\ntwo\n", encoding="utf-8")


def generate_folder(path, entries):
    path.mkdir()
    for i in range(entries):
        (path / ("file_%05d.txt" % i)).write_bytes(b"x")
    sub = path / "sub"
    sub.mkdir()
    for i in range(3):
        (sub / ("inner_%d.txt" % i)).write_bytes(b"y")


class Runner:
    def __init__(self, work, callgrind):
        self.work = work
        self.callgrind = callgrind
        self.env = dict(os.environ, PYTHONHASHSEED="0", BENCH_WORK=str(work),
                        BENCH_DEPS_main=str(work / "deps-main"), BENCH_DEPS_plugin=str(work / "deps-plugin"))

    def child(self, scenario, impl, reps, argument, under_valgrind):
        cmd = [PYTHON, str(CHILD), scenario, impl, str(reps), argument]
        if under_valgrind:
            cmd = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + cmd
        r = subprocess.run(cmd, capture_output=True, text=True, env=self.env, cwd=str(self.work))
        if r.returncode != 0:
            raise ChildFailed("%s failed (exit status %d):\n%s" % (" ".join(cmd), r.returncode, r.stderr[-3000:]))
        out = {"seconds": float(re.search(r"SECONDS=([\d.]+)", r.stdout).group(1))}
        peak = re.search(r"PEAK_KB=(\d+)", r.stdout)
        if peak:
            out["peak"] = int(peak.group(1))
        if under_valgrind:
            out["instructions"] = int(re.search(r"Collected : (\d+)", r.stderr).group(1))
        return out

    def cost(self, scenario, impl, reps, argument):
        """The cost of one step: instructions, or seconds."""
        if self.callgrind:
            full = self.child(scenario, impl, reps, argument, True)["instructions"]
            base = self.child(scenario, impl, 0, argument, True)["instructions"]
            return (full - base) / reps
        return self.child(scenario, impl, reps, argument, False)["seconds"] / reps

    def peak(self, scenario, impl, argument, rounds=3):
        """The peak memory one step adds, in KiB: the median over `rounds` of the difference of
        the peak resident size of a run doing it and one only setting up (never under valgrind)."""
        added = []
        for _ in range(rounds):
            full = self.child(scenario, impl, 1, argument, False)["peak"]
            base = self.child(scenario, impl, 0, argument, False)["peak"]
            added.append(max(0, full - base))
        return statistics.median(added)

    def pair(self, scenario, reps, argument, rounds=5):
        """(ours, peer): by callgrind once each, by the clock the medians of paired runs."""
        if self.callgrind:
            return self.cost(scenario, "ours", reps, argument), self.cost(scenario, "peer", reps, argument)
        ours, peer = [], []
        for _ in range(rounds):
            ours.append(self.cost(scenario, "ours", reps, argument))
            peer.append(self.cost(scenario, "peer", reps, argument))
        return statistics.median(ours), statistics.median(peer)


def figure(value, callgrind):
    return "{:,.0f} instructions".format(value) if callgrind else "{:.3f} ms".format(value * 1000)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--small", action="store_true", help="small sizes only (a quick run, as in CI)")
    ap.add_argument("--clock", action="store_true", help="wall-clock medians even where valgrind is installed")
    ap.add_argument("--only", metavar="TEXT", action="append", default=[],
                    help="only the lines whose label holds TEXT (may be given more than once)")
    ap.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1), help="measured programs at a time")
    args = ap.parse_args()
    callgrind = not args.clock and shutil.which("valgrind") is not None
    text_sizes = [0.25] if args.small else [1, 5, 20]
    folder_sizes = [100] if args.small else [100, 10000]
    key_reps = 5 if args.small else 40

    work = pathlib.Path(tempfile.mkdtemp(prefix="zel-bench-"))
    try:
        runner = Runner(work, callgrind)
        print("figures: %s; modules of %s" % ("callgrind instruction counts" if callgrind else
                                              "medians of paired wall-clock runs",
                                              os.environ.get("ZEL_MODULE_ROOT", BENCH.parent / "build" / "python")),
              flush=True)
        for mib in text_sizes:
            generate_text(work / ("text-%s.txt" % mib), mib)
        for n in folder_sizes:
            generate_folder(work / ("folder-%d" % n), n)
        for name in ("main", "plugin"):
            runner.child("deps", "ours", 0, name, False)

        jobs = []  # (label, goal text, function giving the line's figures)
        for mib in text_sizes:
            path = str(work / ("text-%s.txt" % mib))
            jobs.append(("text viewer load, %s MiB" % mib, 1.1,
                         lambda p=path: runner.pair("text", 1, p)))
        for mib in text_sizes:
            path = str(work / ("text-%s.txt" % mib))
            jobs.append(("text viewer peak memory, %s MiB" % mib, "memory",
                         lambda p=path: (runner.peak("text", "ours", p), runner.peak("text", "peer", p))))
        for key in KEYS:
            for n in folder_sizes:
                argument = "%s:%s" % (key, work / ("folder-%d" % n))
                presses = KEY_PRESSES.get(key, 1)
                jobs.append(("browser key %s, %d entries" % (key, n), 1.0,
                             lambda a=argument, k=presses: tuple(v / k for v in runner.pair("keys", key_reps, a))))
        jobs.append(("title search, 20 titles over loopback", 1.1,
                     lambda: runner.pair("title search", 3 if args.small else 10, "night")))
        # The peer runs du and formats its answer but opens no result box, so this line can
        # only show that ours costs no more than before the speed work (3.65x then).
        jobs.append(("folder size, %d entries" % folder_sizes[-1],
                     "no more than before: 3.65x in instructions at 10,000 entries",
                     lambda: runner.pair("folder size", 3, str(work / ("folder-%d" % folder_sizes[-1])))))
        for name in ("main", "plugin"):
            jobs.append(("import of %s, own cost" % name, None,
                         lambda n=name: (runner.cost("import", "ours", 1, n), None)))

        if args.only:
            jobs = [job for job in jobs if any(text in job[0] for text in args.only)]
        failed = False
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            futures = [(label, goal, pool.submit(fn)) for label, goal, fn in jobs]
            for label, goal, fut in futures:
                try:
                    ours, peer = fut.result()
                except ChildFailed as e:
                    print("%s: FAILED\n%s" % (label, e), flush=True)
                    failed = True
                    continue
                if peer is None:
                    goal_text = " (goal <= 1,500,000)" if callgrind else ""
                    print("%s: ours %s%s" % (label, figure(ours, callgrind), goal_text), flush=True)
                    continue
                ratio = ours / peer if peer else float("inf")
                if goal == "memory":
                    # The goal: no more than before the speed work (1.00x of this peer's then).
                    print("%s: ours %s KiB, Python %s KiB, ratio %.2fx (goal: no more than before, 1.0x)"
                          % (label, "{:,.0f}".format(ours), "{:,.0f}".format(peer), ratio), flush=True)
                    continue
                goal_text = goal if isinstance(goal, str) else "<= %.1fx" % goal
                print("%s: ours %s, Python %s, ratio %.2fx (goal: %s)"
                      % (label, figure(ours, callgrind), figure(peer, callgrind), ratio, goal_text), flush=True)
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
