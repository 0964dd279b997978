"""One measured program of the benchmark: sets up a scenario, then does its step `reps` times.

    child.py <scenario> <ours|peer> <reps> <argument>

The driver (run.py) runs it twice, with `reps` and with 0, under callgrind or by the clock,
and takes the difference: the cost of the steps alone, without start-up and set-up."""
import os
import pathlib
import resource
import sys
import time

BENCH = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(BENCH.parent / "tests"))
sys.path.insert(0, str(BENCH))

from support import modules  # noqa: E402

modules.use_built_modules()
os.environ.setdefault("STANDIN_SETTINGS", os.path.join(os.environ.get("BENCH_WORK", "/tmp"), "settings"))

import standin  # noqa: E402

PKG_MAIN = "Plugins.SystemPlugins.FileManagerZEL.main"
PKG_PLUGIN = "Plugins.Extensions.IMDbZEL.plugin"
IMPORTED = {"main": PKG_MAIN, "plugin": PKG_PLUGIN}


def host():
    from support.host import Host
    return Host(standin.reset())


def text(impl, reps, path):
    import importlib
    main = importlib.import_module(PKG_MAIN)
    import peers
    h = host()
    viewer = h.open(main.ZELPreviewTextFile, path + ".small")
    keep = None
    start = time.perf_counter()
    for _ in range(reps):
        if impl == "ours":
            del viewer.list[:]
            viewer.openFile(path)
        else:
            keep = peers.load_text(path)
    return time.perf_counter() - start, keep


def keys(impl, reps, argument):
    """argument: <key>:<folder>"""
    key, folder = argument.split(":", 1)
    from support.file_manager import main_module, open_screen
    import peers
    main = main_module()
    h = host()
    screen = open_screen(h, folder + "/", folder + "/", truncate=False)
    h.run_pending()
    target = peers.peer_screen(main, screen) if impl == "peer" else screen
    sub_index = next(i for i, row in enumerate(target.ACTIVE_LIST.list) if row[0][0] == folder + "/sub/")
    steps = {
        "down": lambda: target.keyDown(),
        "page down": lambda: target.pageDown(),
        "pane switch": lambda: (target.keyRight(), target.keyLeft()),
        "OK into a folder": lambda: (target.ACTIVE_LIST.moveToIndex(sub_index), target.ok(),
                                     target.ACTIVE_LIST.moveToIndex(0), target.ok()),
        "refresh": lambda: target.doRefresh(),
    }
    step = steps[key]
    start = time.perf_counter()
    for _ in range(reps):
        step()
    return time.perf_counter() - start, None


def imports(impl, reps, name):
    """ours with reps=1: the dependencies, then the module; reps=0: the dependencies alone."""
    deps = [line for line in pathlib.Path(os.environ["BENCH_DEPS_" + name]).read_text().split("\n") if line]
    import importlib
    for d in deps:
        try:
            importlib.import_module(d)
        except Exception:
            pass
    start = time.perf_counter()
    if reps:
        importlib.import_module(IMPORTED[name])
    return time.perf_counter() - start, None


def import_dependencies(impl, reps, name):
    """Writes the modules that importing the module brings in, in their order."""
    before = set(sys.modules)
    import importlib
    importlib.import_module(IMPORTED[name])
    own = IMPORTED[name]
    new = [m for m in sys.modules if m not in before and m != own]
    pathlib.Path(os.environ["BENCH_DEPS_" + name]).write_text("\n".join(new) + "\n")
    return 0.0, None


def folder_size(impl, reps, path):
    from support.file_manager import main_module, open_screen
    import peers
    main = main_module()
    h = host()
    screen = open_screen(h, path + "/", path + "/", truncate=False)
    screen.fajl_ili_folder = path + "/"
    start = time.perf_counter()
    for _ in range(reps):
        if impl == "ours":
            screen.calculateSize()
        else:
            peers.folder_size(path + "/")
    took = time.perf_counter() - start
    h.run_pending()
    return took, None


def title_search(impl, reps, term):
    """One title search against a loopback server (bench/title_server.py, a process of its own):
    ours is the result screen's search, the peer the same request and parse in plain Python."""
    import subprocess
    import peers
    server = subprocess.Popen([sys.executable, str(BENCH / "title_server.py")], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    try:
        url = server.stdout.readline().strip()
        plugin = importlib_module(PKG_PLUGIN)
        plugin.IMDB_GRAPHQL_URL = url
        plugin.tuplesubstrings.value = term
        h = host()
        screen = h.open(plugin.ZELimdbConfirmMovie)
        start = time.perf_counter()
        for _ in range(reps):
            if impl == "ours":
                screen.dohvatiPretragu(term)
            else:
                peers.title_search(plugin, screen, term)
        took = time.perf_counter() - start
        if len(screen.imdbList) != 20:
            raise SystemExit("the search gave %d rows, not 20" % len(screen.imdbList))
        return took, None
    finally:
        server.stdin.close()
        server.wait()


def importlib_module(name):
    import importlib
    return importlib.import_module(name)


SCENARIOS = {"text": text, "keys": keys, "import": imports, "deps": import_dependencies, "folder size": folder_size,
             "title search": title_search}

if __name__ == "__main__":
    scenario, impl, reps, argument = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    took, _ = SCENARIOS[scenario](impl, reps, argument)
    print("SECONDS=%.9f" % took)
    # The process's peak resident size (KiB on Linux): the driver takes the difference of a run
    # with the steps and one without, outside valgrind.
    print("PEAK_KB=%d" % resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
