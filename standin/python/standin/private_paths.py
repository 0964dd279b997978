"""Fixed absolute paths given a private folder in a mount namespace of their own, so that what a
program writes there stays out of the machine's own folders.

mount_commands(binds, workdir) gives the shell commands (run as root inside
`unshare --mount --propagation private`) that lay each source over its target, or make the
target absent; run_private(command, folders) runs a command with a fresh private folder over
each of the given folders, as the runner does for the movie screens' settings folder;
removed_if_made(path) removes a folder that a run made at a fixed path in a shared folder."""
import contextlib
import os
import shlex
import shutil
import signal
import stat
import subprocess
import tempfile

# Set in the environment of a program run by run_private: it runs with its private folders.
INSIDE = "STANDIN_PRIVATE_PATHS"


def mount_commands(binds, workdir):
    """Shell commands that lay each source over its target: binds = {target: source}, source a
    file or folder bind-mounted over target, or None to make target absent. A missing target
    (or a missing parent) is made in an overlay of its nearest existing folder, with the
    overlay's own folders made in `workdir`, so nothing of the machine's folders changes."""
    workdir = str(workdir)
    cmds = []
    overlaid = set()
    q = shlex.quote

    def overlay(d):
        for o in overlaid:
            if d == o or d.startswith(o.rstrip("/") + "/"):
                return
        n = len(overlaid) + 1
        up, wk = os.path.join(workdir, "up%d" % n), os.path.join(workdir, "wk%d" % n)
        cmds.append("mkdir -p %s %s" % (q(up), q(wk)))
        cmds.append("mount -t overlay overlay -o lowerdir=%s,upperdir=%s,workdir=%s %s" % (q(d), q(up), q(wk), q(d)))
        overlaid.add(d)

    for target in sorted(binds, key=lambda t: (t.count("/"), t)):
        source = binds[target]
        target = os.path.normpath(target)
        if source is None:
            if os.path.lexists(target):
                overlay(os.path.dirname(target))
                cmds.append("rm -rf %s" % q(target))
            continue
        source = str(source)
        if not os.path.lexists(target):
            anc = os.path.dirname(target)
            while not os.path.isdir(anc):
                anc = os.path.dirname(anc)
            overlay(anc)
            cmds.append("mkdir -p %s" % q(os.path.dirname(target)))
            cmds.append(("mkdir -p %s" if os.path.isdir(source) else ": > %s") % q(target))
        elif os.path.islink(target):
            overlay(os.path.dirname(target))
            cmds.append("rm -f %s" % q(target))
            cmds.append(("mkdir -p %s" if os.path.isdir(source) else ": > %s") % q(target))
        cmds.append("mount --bind %s %s" % (q(source), q(target)))
    return cmds


def _in_namespace(script, *args, **kw):
    return subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-ec", script, "sh"]
                          + list(args), **kw)


def run_private(command, folders):
    """Runs `command` (a list) with an empty private folder over each of `folders`, in a mount
    namespace of its own; the folders go when it ends. Returns (exit status, None), or (None,
    why not) where no such namespace can be made here (one line, nothing run)."""
    if os.geteuid() != 0:
        return None, "a private mount namespace needs root"
    work = tempfile.mkdtemp(prefix="standin-paths-")
    try:
        def commands(name):
            place = os.path.join(work, name)
            os.mkdir(place)
            binds = {}
            for k, folder in enumerate(folders):
                binds[folder] = os.path.join(place, "folder%d" % k)
                os.mkdir(binds[folder])
            # The overlays' own folders in a memory file system of the namespace: an overlay
            # cannot keep them on another overlay (a container's root, a test's /tmp).
            overlays = os.path.join(place, "overlays")
            os.mkdir(overlays)
            return ["mount -t tmpfs -o mode=0700 standin-paths %s" % shlex.quote(overlays)] + \
                mount_commands(binds, overlays)
        # A trial first, so that a namespace that cannot be made is told apart from the exit
        # status of the command itself.
        try:
            trial = _in_namespace("\n".join(commands("trial")), capture_output=True, text=True, timeout=30)
        except (OSError, subprocess.TimeoutExpired) as e:
            return None, "unshare: %s" % e
        if trial.returncode != 0:
            said = " ".join((trial.stderr or trial.stdout).split()) or "exit status %d" % trial.returncode
            return None, said
        script = "\n".join(commands("run") + ['exec "$@"'])
        # Ctrl-C reaches the command itself (the terminal's whole process group gets it); here
        # it only must not end the wait. A handler of our own is reset when the command starts.
        previous = signal.signal(signal.SIGINT, lambda *_: None)
        try:
            return _in_namespace(script, *command, env=dict(os.environ, **{INSIDE: "1"})).returncode, None
        finally:
            signal.signal(signal.SIGINT, previous)
    finally:
        shutil.rmtree(work, ignore_errors=True)


@contextlib.contextmanager
def removed_if_made(path):
    """A folder at `path` that was not there before and is this user's own afterwards is
    removed again, with what is in it (a link planted at the name is left alone, never
    followed): a run leaves a shared folder such as /tmp as it found it."""
    made_here = not os.path.lexists(path)
    try:
        yield
    finally:
        try:
            st = os.lstat(path) if made_here else None
        except OSError:
            st = None
        if st is not None and stat.S_ISDIR(st.st_mode) and st.st_uid == os.geteuid():
            shutil.rmtree(path, ignore_errors=True)
