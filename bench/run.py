#!/usr/bin/env python3
"""The benchmark: the native modules against plain Python doing the same work, side by side.

    /usr/bin/python3 bench/run.py [--receiver ROOT] [--small] [--clock] [--jobs N] [--only TEXT]

It builds nothing: it uses the installed modules of build/python (or ZEL_MODULE_ROOT). Each
comparison runs ours and the plain-Python peer (bench/peers.py, peer_folder_size.py,
peer_title_search.py) on generated files and folders, and prints one line with both figures and
the ratio, for this machine's Python 3.11 and, with --receiver, for the receiver's Python 3.13 in
that Debian trixie root (tools/receiver makes it; entering it needs root). With valgrind
installed (in the root too) the figures are instruction counts from callgrind, each the
difference of a run doing the steps after its warm-up and one doing only the set-up and the
warm-up, run back to back; where threads or waiting are involved a wall-time line follows.
Otherwise, or with --clock, every figure is a median of wall-clock steps. --small uses small sizes only (a quick check that it still runs, as
CI does). It reports figures and does not judge them: its exit status is not 0 only when a
measured program failed."""
import argparse
import collections
import concurrent.futures
import os
import pathlib
import queue
import shutil
import sys
import tempfile

import inputs
from interpreters import CHECKOUT, Interpreter, ReceiverRoot, problem_with_root
from measure import ChildFailed, Measure, use_processor

# A line: its label, its goal (see goal_text), what its figures are ("instructions", "seconds",
# "memory" or "own", ours alone) and the function of a Measure (and whether callgrind counts)
# that gives (ours, peer).
Line = collections.namedtuple("Line", "label goal kind figures heavy")
KEY_GOAL = {"3.11": 1.0, "3.13": 1.10}
OTHER_GOAL = {"3.11": 1.05, "3.13": 1.05}
IMPORT_GOAL = 2500000  # with every class made at the import, as the Python module makes it
WALL_ROUNDS = 21


def compare(scenario, warm_ups, steps, argument, presses=1, peer="peer"):
    """Figures of ours and a peer per key press (a step may be several presses): instructions
    under callgrind, else medians of wall-clock runs."""
    def figures(m, callgrind):
        arg = argument(m)
        if callgrind:
            pair = (m.instructions(scenario, "ours", warm_ups, steps, arg),
                    m.instructions(scenario, peer, warm_ups, steps, arg))
        else:
            pair = m.seconds(scenario, ("ours", peer), warm_ups, steps, arg, WALL_ROUNDS)
        return tuple(v / presses for v in pair)
    return figures


def wall(scenario, warm_ups, steps, argument, peer="peer", rounds=WALL_ROUNDS):
    return lambda m, callgrind: m.seconds(scenario, ("ours", peer), warm_ups, steps, argument(m), rounds)


def lines(work, small):
    text_sizes = [0.25] if small else [1, 5, 20]
    folder_sizes = [100] if small else [100, 10000]
    key_steps = (3, 10) if small else (20, 200)     # (warm-up steps, measured steps)
    text_path = lambda mib: work / ("text-%s.txt" % mib)
    folder = lambda n, long_names=False, nest=work: nest / ("folder-%d%s" % (n, "-long" if long_names else ""))
    found = []
    for mib in text_sizes:
        found.append(Line("text viewer load, %s MiB" % mib, OTHER_GOAL, "instructions",
                          compare("text", 1, 1, lambda m, p=text_path(mib): m.path(p)), mib >= 20))
    for mib in text_sizes:
        found.append(Line("text viewer peak memory, %s MiB" % mib, "memory", "memory",
                          lambda m, c, p=text_path(mib): tuple(m.peak("text", impl, 1, m.path(p))
                                                               for impl in ("ours", "peer")), False))
    # The keys' argument: the key, whether path fitting is on (the setting truncatePath, on by
    # default), the folder. The pane switch and OK into a folder fit both path labels: they run
    # with it off and on, on its lines in the same folders laid deeper (inputs.FITTING_NEST), so
    # that the fitting drops folders wherever the checkout lies. The other keys fit no label.
    key_argument = lambda key, fitting, path: lambda m: "%s:%s:%s" % (key, fitting, m.path(path))
    fitting_label = {"off": "", "on": ", path fitting on"}
    nest = {"off": work, "on": work / inputs.FITTING_NEST}
    # Cursor keys and the pane switch, on short names and on names that scroll in the marquee;
    # the pane switch lands on a file row, not on the parent row.
    cursor_keys = (("down", 1, ("off",)), ("page down", 1, ("off",)), ("pane switch", 2, ("off", "on")))
    for key, presses, fittings in cursor_keys:
        for fitting in fittings:
            for n in folder_sizes:
                for long_names in (False, True):
                    label = "browser key %s, %d entries%s%s" % (key, n, ", scrolling names" if long_names else "",
                                                                 fitting_label[fitting])
                    arg = key_argument(key, fitting, folder(n, long_names, nest[fitting]))
                    warm_ups, steps = key_steps
                    found.append(Line(label, KEY_GOAL, "instructions",
                                      compare("keys", warm_ups, steps // presses, arg, presses), n >= 10000))
    found.append(Line("name marquee, one step of a scrolling name", OTHER_GOAL, "instructions",
                      compare("marquee", key_steps[0], 2 * key_steps[1], lambda m: m.path(folder(folder_sizes[0], True))),
                      False))
    # Keys that read folders again: their step costs a thousand cursor moves, so few are enough.
    for key, presses, fittings in (("OK into a folder", 2, ("off", "on")), ("refresh", 1, ("off",))):
        for fitting in fittings:
            for n in folder_sizes:
                arg = key_argument(key, fitting, folder(n, nest=nest[fitting]))
                steps = 3 if small or n >= 10000 else 20
                found.append(Line("browser key %s, %d entries%s" % (key, n, fitting_label[fitting]), OTHER_GOAL,
                                  "instructions", compare("keys", 1, steps, arg, presses), n >= 10000))
    term = lambda m: "night"
    searches = (1, 3) if small else (2, 10)
    wall_steps, wall_rounds = (6, 3) if small else (30, WALL_ROUNDS)
    # The peer bounded in size and time as ours (the module's web requests must be) is the
    # goal; the plain request, bounded by the client's time-out alone, shows what the bounds cost.
    for peer, what, goal in (("peer", "peer bounded as ours", OTHER_GOAL), ("plain", "peer without bounds", None)):
        label = "title search, 20 titles over loopback, %s" % what
        found.append(Line(label, goal, "instructions", compare("title search", *searches, term, peer=peer), False))
        found.append(Line(label + ", wall time", goal, "seconds",
                          wall("title search", searches[0], wall_steps, term, peer=peer, rounds=wall_rounds), False))
    # A small folder: du's own time, the same for both, would hide the rest.
    size_folder = lambda m: m.path(folder(100))
    label = "folder size, 100 entries, from the menu's choice to the result box"
    found.append(Line(label, OTHER_GOAL, "instructions", compare("folder size", 1, 2 if small else 5, size_folder),
                      False))
    found.append(Line(label + ", wall time", OTHER_GOAL, "seconds",
                      wall("folder size", 1, wall_steps // 2, size_folder, rounds=wall_rounds), False))
    for name in ("main", "plugin"):
        found.append(Line("import of %s, own cost" % name, IMPORT_GOAL, "own",
                          lambda m, c, n=name: (m.instructions("import", "ours", 0, 1, n) if c else
                                                m.seconds("import", ("ours",), 0, 1, n, WALL_ROUNDS)[0], None),
                          False))
    return found, text_sizes, folder_sizes


def make_inputs(work, text_sizes, folder_sizes):
    for mib in text_sizes:
        inputs.text_file(work / ("text-%s.txt" % mib), mib)
    (work / inputs.FITTING_NEST).mkdir(parents=True)
    for n in folder_sizes:
        for nest in (work, work / inputs.FITTING_NEST):
            inputs.folder(nest / ("folder-%d" % n), n, False)
            inputs.folder(nest / ("folder-%d-long" % n), n, True)


def write_bytecode(measures, work, text_sizes):
    """Each interpreter's compiled files, made by one run of every scenario before anything is
    counted (and the lists of the modules that importing main and plugin brings in)."""
    def first(m):
        folder = m.path(work / "folder-100")
        for name in ("main", "plugin"):
            m.run("deps", "ours", 0, 0, name, write_bytecode=True)
        runs = [("text", m.path(work / ("text-%s.txt" % text_sizes[0])), ("ours", "peer")),
                ("keys", "down:off:" + folder, ("ours", "peer")),
                ("keys", "pane switch:on:" + folder, ("ours", "peer")),
                ("marquee", m.path(work / "folder-100-long"), ("ours", "peer")),
                ("folder size", folder, ("ours", "peer")),
                ("title search", "night", ("ours", "peer", "plain"))]
        for scenario, argument, impls in runs:
            for impl in impls:
                m.run(scenario, impl, 1, 1, argument, write_bytecode=True)
        for name in ("main", "plugin"):
            m.run("import", "ours", 0, 1, name, write_bytecode=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(measures)) as pool:
        for f in [pool.submit(first, m) for m in measures]:
            f.result()


def measure_lines(found, measures, callgrind, jobs):
    """Measures every line on every interpreter and yields (line, {interpreter: figures},
    failure text or None) in the lines' order. The wall-time lines of a callgrind run come
    first, one program at a time while the machine is quiet; then the rest, `jobs` programs at
    a time, the longest first. Programs timed by the clock at the same time each get a
    processor of their own."""
    results = collections.defaultdict(dict)
    failures = {}

    def measure(line, m):
        try:
            results[line.label][m.interpreter.name] = line.figures(m, callgrind)
        except ChildFailed as e:
            failures[line.label] = str(e)

    alone = [line for line in found if callgrind and line.kind == "seconds"]
    for line in alone:
        for m in measures:
            measure(line, m)
    processors = queue.SimpleQueue()
    for number in sorted(os.sched_getaffinity(0), reverse=True):
        processors.put(number)

    def take_processor():
        try:
            use_processor(processors.get_nowait())
        except queue.Empty:
            pass    # more jobs than processors: this one shares the first

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs), initializer=take_processor) as pool:
        pending = {line.label: [pool.submit(measure, line, m) for m in measures]
                   for line in sorted(found, key=lambda l: not l.heavy) if line not in alone}
        for line in found:
            for fut in pending.get(line.label, []):
                fut.result()
            yield line, results[line.label], failures.get(line.label)


def figure(value, kind):
    if kind == "memory":
        return "{:,.0f} KiB".format(value)
    if kind == "seconds":
        return "{:.3f} ms".format(value * 1000) if value >= 0.001 else "{:.2f} µs".format(value * 1e6)
    return "{:,.0f}".format(value)


def goal_text(line, names, callgrind):
    unit = {"memory": "peak memory", "seconds": "wall time"}.get(line.kind, "instructions" if callgrind else
                                                                  "wall time")
    if line.goal is None:
        return "(%s; no goal: it shows what the bounds cost)" % unit
    if line.goal == "memory":
        return "(%s; goal: no more than before, 1.0x)" % unit
    if line.kind == "own":
        return "(%s; goal <= {:,})".format(line.goal) % unit if callgrind else "(%s)" % unit
    goals = sorted(set(line.goal[n] for n in names))
    if len(goals) == 1:
        return "(%s; goal <= %.2fx)" % (unit, goals[0])
    return "(%s; goal %s)" % (unit, ", ".join("<= %.2fx on %s" % (line.goal[n], n) for n in names))


def print_line(line, results, names, callgrind):
    kind = line.kind if line.kind in ("memory", "seconds", "own") or callgrind else "seconds"
    parts = []
    for name in names:
        ours, peer = results[name]
        shown = figure(ours, "seconds" if kind == "own" and not callgrind else kind)
        if peer is None:
            parts.append("%s ours %s" % (name, shown))
        else:
            ratio = ours / peer if peer else float("inf")
            parts.append("%s ours %s, Python %s, ratio %.2fx" % (name, shown, figure(peer, kind), ratio))
    print("%s: %s %s" % (line.label, "; ".join(parts), goal_text(line, names, callgrind)), flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--receiver", metavar="ROOT",
                    help="also run every line in the Python 3.13 of this Debian trixie root (tools/receiver makes it)")
    ap.add_argument("--small", action="store_true", help="small sizes only (a quick run, as in CI)")
    ap.add_argument("--clock", action="store_true", help="wall-clock medians even where valgrind is installed")
    ap.add_argument("--only", metavar="TEXT", action="append", default=[],
                    help="only the lines whose label holds TEXT (may be given more than once)")
    ap.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1), help="measured programs at a time")
    args = ap.parse_args()
    if args.receiver and problem_with_root(args.receiver):
        print("--receiver: %s" % problem_with_root(args.receiver), file=sys.stderr)
        return 2

    # The run's folder lies in the checkout, which a root sees too, and always in the same place:
    # the length of its path moves a few figures by a little.
    # The folder is removed at the end only if this run made it and it is empty then (another
    # run may be working in it); rmdir never follows a link planted at its name.
    scratch = CHECKOUT / "build-bench"
    try:
        scratch.mkdir()
        made_scratch = True
    except FileExistsError:
        made_scratch = False
    work = pathlib.Path(tempfile.mkdtemp(prefix="run-", dir=scratch))
    try:
        interpreters = [Interpreter("3.11", work)]
        if args.receiver:
            interpreters.append(ReceiverRoot("3.13", work, args.receiver))
        callgrind = not args.clock and all(i.has_valgrind() for i in interpreters)
        if not args.clock and not callgrind and any(i.has_valgrind() for i in interpreters):
            print("valgrind is missing in %s: install it there, or measure with --clock"
                  % ", ".join(i.name for i in interpreters if not i.has_valgrind()), file=sys.stderr)
            return 2
        measures = [Measure(i) for i in interpreters]
        names = [i.name for i in interpreters]
        print("figures: %s; Python %s; modules of %s"
              % ("callgrind instruction counts" if callgrind else "medians of wall-clock runs",
                 " and ".join("%s (%s)" % (i.version(), "the receiver's, in %s" % i.root if isinstance(i, ReceiverRoot)
                                            else "this machine's") for i in interpreters),
                 os.environ.get("ZEL_MODULE_ROOT", CHECKOUT / "build" / "python")), flush=True)

        found, text_sizes, folder_sizes = lines(work, args.small)
        if args.only:
            found = [line for line in found if any(text in line.label for text in args.only)]
        if not callgrind:
            found = [line for line in found if not line.label.endswith(", wall time")]
        make_inputs(work, text_sizes, folder_sizes)
        write_bytecode(measures, work, text_sizes)

        failed = False
        for line, figures, failure in measure_lines(found, measures, callgrind, args.jobs):
            if failure:
                print("%s: FAILED\n%s" % (line.label, failure), flush=True)
                failed = True
            else:
                print_line(line, figures, names, callgrind)
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if made_scratch:
            try:
                scratch.rmdir()
            except OSError:
                pass


if __name__ == "__main__":
    sys.exit(main())
