"""The interpreters the benchmark's programs run in: this machine's /usr/bin/python3 (3.11), and
the receiver's Python 3.13 in a Debian trixie root that tools/receiver makes, entered through
tools/receiver/run-in-root (a private mount and pid namespace, the checkout at /checkout).

Every program gets the same clean environment in both, so the caller's own variables change no
figure: a fixed hash seed, and compiled files read from a folder of the run's own (made by a
first pass that writes them, before anything is counted) and never written while measuring."""
import os
import pathlib
import shutil
import subprocess

BENCH = pathlib.Path(__file__).resolve().parent
CHECKOUT = BENCH.parent
RUN_IN_ROOT = CHECKOUT / "tools" / "receiver" / "run-in-root"
PYTHON = "/usr/bin/python3"
CALLGRIND = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]


class Interpreter:
    """One interpreter: `name` as the figures are labelled, paths as its programs see them."""

    def __init__(self, name, work):
        self.name = name
        self.work = work

    def path(self, path):
        return str(path)

    def has_valgrind(self):
        return shutil.which("valgrind") is not None

    def env(self, write_bytecode):
        module_root = os.environ.get("ZEL_MODULE_ROOT")
        env = {"PATH": "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin", "HOME": "/root",
               "LANG": "C.UTF-8", "PYTHONHASHSEED": "0",
               "PYTHONPYCACHEPREFIX": self.path(self.work / ("pycache-" + self.name)),
               "PYTHONDONTWRITEBYTECODE": "" if write_bytecode else "1",
               "BENCH_WORK": self.path(self.work), "TMPDIR": self.path(self.temp())}
        for module in ("main", "plugin"):
            env["BENCH_DEPS_" + module] = self.path(self.deps_file(module))
        if module_root:
            env["ZEL_MODULE_ROOT"] = self.path(pathlib.Path(module_root).resolve())
        return env

    def temp(self):
        """The programs' temporary folder, in the run's folder: a program leaves the process at
        once when done, without cleaning up."""
        temp = self.work / "tmp"
        temp.mkdir(exist_ok=True)
        return temp

    def deps_file(self, module):
        return self.work / ("deps-%s-%s" % (self.name, module))

    def command(self, argv, under_valgrind, write_bytecode=False):
        """(command, environment) of a Python program `argv` (its arguments after the interpreter)."""
        line = (CALLGRIND if under_valgrind else []) + [PYTHON] + argv
        return self.command_line(line, self.env(write_bytecode))

    def command_line(self, line, env):
        return line, env

    def version(self):
        cmd, env = self.command_line([PYTHON, "-c", "import platform; print(platform.python_version())"],
                                     self.env(False))
        return subprocess.run(cmd, env=env, capture_output=True, text=True, check=True).stdout.strip()


class ReceiverRoot(Interpreter):
    """The receiver's interpreter in the root `root`; the run's folder must lie in the checkout,
    which the root sees at /checkout."""

    def __init__(self, name, work, root):
        super().__init__(name, work)
        self.root = pathlib.Path(root).resolve()

    def path(self, path):
        return "/checkout/" + str(pathlib.Path(path).resolve().relative_to(CHECKOUT))

    def has_valgrind(self):
        return (self.root / "usr" / "bin" / "valgrind").exists()

    def command_line(self, line, env):
        # run-in-root starts from an empty environment: the variables go in through env(1).
        enter = ["unshare", "--mount", "--pid", "--fork", "--kill-child", "--propagation", "private",
                 str(RUN_IN_ROOT), str(self.root), "env"]
        return enter + ["%s=%s" % item for item in sorted(env.items())] + line, dict(os.environ)


def problem_with_root(root):
    """Why the root cannot run the benchmark, or None."""
    root = pathlib.Path(root)
    if not (root / "usr" / "bin" / "python3").exists():
        return "%s holds no Python: make it with tools/receiver/test amd64" % root
    if os.geteuid() != 0:
        return "entering the root needs root (unshare and mount)"
    module_root = os.environ.get("ZEL_MODULE_ROOT")
    if module_root and CHECKOUT not in pathlib.Path(module_root).resolve().parents:
        return "ZEL_MODULE_ROOT (%s) lies outside the checkout, which alone the root sees" % module_root
    return None
