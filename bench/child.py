"""One measured program of the benchmark: sets a scenario up, warms it up, then does its step.

    child.py <scenario> <ours|peer|plain> <warm-up steps> <steps> <argument> [each=<processor>]

The driver (run.py) runs it with and without the steps, back to back, under callgrind or by the
clock, and takes the difference: the cost of the steps alone. Both runs do the same set-up and
warm-up steps, so what a first step does once (lazy imports, caches filled, the interpreter
specialising its bytecode) is counted in neither. Then the objects made so far are frozen out
of the garbage collector: a full collection of the stand-in's heap, which falls in one run and
not in the other, would swamp the steps; collections of what the steps make still count.
It prints SECONDS= (the steps' wall time; with "each", run on that processor alone, also
STEP_SECONDS=, every step's) and ADDED_PEAK_KB= (how far the resident size rose above what it
was when the steps began: the peak is reset to the current size at that point)."""
import gc
import importlib
import os
import pathlib
import subprocess
import sys
import threading
import time

BENCH = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(BENCH.parent / "tests"))
sys.path.insert(0, str(BENCH))

from support import modules  # noqa: E402

modules.use_built_modules()

import standin  # noqa: E402

PKG_MAIN = "Plugins.SystemPlugins.FileManagerZEL.main"
PKG_PLUGIN = "Plugins.Extensions.IMDbZEL.plugin"
IMPORTED = {"main": PKG_MAIN, "plugin": PKG_PLUGIN}
# The row a pane switch lands on and the marquee runs on: a file row, not the parent row (0).
ROW = 5


class Scenario:
    """What a scenario gives back after its set-up: the measured step, the warm-up step (the
    step itself unless it names another) and a check of the end state."""

    def __init__(self, step, warm=None, check=None):
        self.step, self.warm, self.check = step, warm or step, check or (lambda: None)


def host():
    from support.host import Host
    return Host(standin.reset())


def text(impl, path):
    main = importlib.import_module(PKG_MAIN)
    import peers
    h = host()
    viewer = h.open(main.ZELPreviewTextFile, path + ".small")
    kept = []

    def load(name):
        if impl == "ours":
            del viewer.list[:]
            viewer.openFile(name)
        else:
            del kept[:]
            kept.append(peers.load_text(name))
    return Scenario(lambda: load(path), lambda: load(path + ".small"))


def open_browser(impl, folder, path_fitting=False):
    """ZELmain on `folder` in both panes, with the setting truncatePath (path fitting) as given,
    and the screen whose handlers are measured."""
    from support.file_manager import main_module, open_screen
    import peers
    main = main_module()
    h = host()
    screen = open_screen(h, folder + "/", folder + "/", truncate=path_fitting)
    h.run_pending()
    return h, main, screen, peers.peer_screen(main, screen) if impl == "peer" else screen


def laps(press, pane):
    """A key that moves the cursor down, pressed again and again: when the cursor has reached
    the last row it is put back on row 1 first, so that every press moves it (the number of
    presses a lap takes is counted once, on the pane alone)."""
    pane.moveToIndex(1)
    moves = {"keyDown": pane.down, "pageDown": pane.pageDown}[press.__name__]
    lap, index = 0, 1
    while True:
        moves()
        if pane.getSelectionIndex() == index:
            break
        index = pane.getSelectionIndex()
        lap += 1
    pane.moveToIndex(1)
    state = {"left": lap}

    def step():
        if not state["left"]:
            pane.moveToIndex(1)
            state["left"] = lap
        press()
        state["left"] -= 1
    return step


def fitted_labels_check(main, target):
    """With path fitting on: both path labels show what the module's truncatePath gives for
    their pane's folder, so the peer's fitting did the same work as ours."""
    def check():
        for side, label in (("list_left", "leftPath"), ("list_right", "rightPath")):
            shown = target[label].getText()
            expected = main.truncatePath(target[side].getCurrentDirectory(), target[label])
            if shown != expected:
                raise SystemExit("%s shows %r, not the fitted %r" % (label, shown, expected))
    return check


def keys(impl, argument):
    """argument: <key>:<path fitting, on or off>:<folder>"""
    key, fitting, folder = argument.split(":", 2)
    path_fitting = fitting == "on"
    h, main, screen, target = open_browser(impl, folder, path_fitting)
    pane = target.ACTIVE_LIST
    check = fitted_labels_check(main, target) if path_fitting else None
    if key == "down":
        return Scenario(laps(target.keyDown, pane))
    if key == "page down":
        return Scenario(laps(target.pageDown, pane))
    if key == "pane switch":
        for side in ("list_left", "list_right"):
            target[side].moveToIndex(ROW)
        return Scenario(lambda: (target.keyRight(), target.keyLeft()), check=check)
    if key == "OK into a folder":
        sub_index = next(i for i, row in enumerate(pane.list) if row[0][0] == folder + "/sub/")
        return Scenario(lambda: (pane.moveToIndex(sub_index), target.ok(), target.ACTIVE_LIST.moveToIndex(0),
                                 target.ok()), check=check)
    if key == "refresh":
        return Scenario(target.doRefresh)
    raise SystemExit("unknown key %r" % key)


def marquee(impl, folder):
    """One step of a long name scrolling through the label over its row (the timer's call)."""
    h, main, screen, target = open_browser(impl, folder)
    target.ACTIVE_LIST.moveToIndex(ROW)
    target.start_animate(target.ACTIVE_LIST.getFilename())

    def check():
        if not target.vrti or not target["anim"].getText().strip():
            raise SystemExit("the marquee did not scroll")
    return Scenario(target.animate_text, check=check)


def folder_size(impl, path):
    """OK on the pop-up row "Calculate Size" with the folder selected, to the result box: the
    worker runs du while the interface thread waits for it; then the loop is moved on until
    the hand-over timer has run, without waiting for it in real time."""
    from support.file_manager import FM, main_module, open_screen
    import peer_folder_size
    main = main_module()
    h = host()
    parent = os.path.dirname(path)
    screen = open_screen(h, parent + "/", parent + "/", truncate=False)
    h.run_pending()
    fm = FM(h, main, screen, parent, parent)
    fm.select(path + "/")
    keys_shown = fm.menu()
    fm.popup["list"].moveToIndex(keys_shown.index(peer_folder_size.FOLDER_SIZE_KEY))
    hand_over = peer_folder_size.InterfaceHandOver(main.eTimer)

    def step():
        before = set(threading.enumerate())
        if impl == "ours":
            screen.ZELdialogPopUpMenuResponse()
        else:
            peer_folder_size.folder_size_choice(main, screen, hand_over)
        for worker in set(threading.enumerate()) - before:
            worker.join()
        h.advance(0.5)

    def check():
        shown = fm.last_box
        if not (fm.box.Shown and shown["title"] == "Finished" and shown["message"].startswith("The size is: ")):
            raise SystemExit("no result box: %r" % (shown,))
    return Scenario(step, check=check)


def title_search(impl, term):
    """One title search against a loopback server (bench/title_server.py, a process of its own):
    ours is the result screen's search, the peers the same request and rows in plain Python."""
    import peer_title_search
    server = subprocess.Popen([sys.executable, str(BENCH / "title_server.py")], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    url = server.stdout.readline().strip()
    plugin = importlib.import_module(PKG_PLUGIN)
    plugin.IMDB_GRAPHQL_URL = url
    plugin.tuplesubstrings.value = term
    h = host()
    screen = h.open(plugin.ZELimdbConfirmMovie)
    search = {"ours": screen.dohvatiPretragu,
              "peer": lambda t: peer_title_search.title_search(plugin, screen, t),
              "plain": lambda t: peer_title_search.plain_title_search(plugin, screen, t)}[impl]

    def check():
        server.stdin.close()
        server.wait()
        if len(screen.imdbList) != 20:
            raise SystemExit("the search gave %d rows, not 20" % len(screen.imdbList))
    return Scenario(lambda: search(term), check=check)


def imports(impl, name):
    """ours with steps=1: the dependencies, then the module; steps=0: the dependencies alone."""
    deps = [line for line in pathlib.Path(os.environ["BENCH_DEPS_" + name]).read_text().split("\n") if line]
    for d in deps:
        try:
            importlib.import_module(d)
        except Exception:
            pass
    return Scenario(lambda: importlib.import_module(IMPORTED[name]), lambda: None)


def import_dependencies(impl, name):
    """Writes the modules that importing the module brings in, in their order."""
    before = set(sys.modules)
    importlib.import_module(IMPORTED[name])
    own = IMPORTED[name]
    new = [m for m in sys.modules if m not in before and m != own]
    pathlib.Path(os.environ["BENCH_DEPS_" + name]).write_text("\n".join(new) + "\n")
    return Scenario(lambda: None)


def memory_kib(field):
    """A size of this process from /proc/self/status (VmRSS, VmHWM), in KiB."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise SystemExit("no %s in /proc/self/status" % field)


def reset_peak():
    """Sets the peak resident size to the current one (Linux 4.0 and later); returns it."""
    with open("/proc/self/clear_refs", "w") as clear:
        clear.write("5")
    return memory_kib("VmRSS")


SCENARIOS = {"text": text, "keys": keys, "marquee": marquee, "import": imports, "deps": import_dependencies,
             "folder size": folder_size, "title search": title_search}


def main(scenario, impl, warm_ups, steps, argument, processor=None):
    each = processor is not None
    if each:
        # Timed by the clock: this program and what it starts (the title server, du) share one
        # processor, so that wake-ups across processors do not scatter the steps' times.
        os.sched_setaffinity(0, {processor})
    run = SCENARIOS[scenario](impl, argument)
    for _ in range(warm_ups):
        run.warm()
    gc.collect()
    gc.freeze()
    resident_before = reset_peak()
    times = []
    start = time.perf_counter()
    if each:
        for _ in range(steps):
            run.step()
            times.append(time.perf_counter())
    else:
        for _ in range(steps):
            run.step()
    took = time.perf_counter() - start
    run.check()
    print("SECONDS=%.9f" % took)
    if each:
        print("STEP_SECONDS=" + ",".join("%.9f" % (b - a) for a, b in zip([start] + times, times)))
    print("ADDED_PEAK_KB=%d" % (memory_kib("VmHWM") - resident_before), flush=True)
    # Out at once: the interpreter's own ending (modules torn down, exit handlers) costs a
    # different amount after the steps than without them.
    os._exit(0)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5],
         int(sys.argv[6].split("=")[1]) if sys.argv[6:] else None)
