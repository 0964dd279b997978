"""Command-line runner: opens a screen of the modules in the stand-in host and takes actions.

    /usr/bin/python3 standin/run.py --left DIR --right DIR [ACTION-LINE ...]

Each ACTION-LINE on the command line is one line of input. Without them, lines are read from
standard input (after a "> " prompt on a terminal) while the interface loop runs in real time,
as on a receiver: a copy or a media-information run finishes and shows by itself.

A line is either a command (help, wait SECONDS, type TEXT, screen, shot [FILE.png], quit) with
the rest of the line as its argument, or words separated by blanks (down ok menu), each sent to
the bound key maps in turn. A word is an action name (ok, cancel, back, moveEnd, info: offered
as it is to every context that knows it) or a key of the remote (exit, channelup: sent through
each context's key map as the host does, so exit is cancel in OkCancelActions and back in
WizardActions); key:NAME is the remote's key where the name is an action name too (key:up is
moveUp in ListboxActions, key:ok is select in an ATV message box). help lists both.

Each word runs once the work of the one before has settled, as a person waits for the screen
before the next key: the calls handed over from workers delivered, the workers ended, the
screen's own steps due within half a second run, and a box asking to wait gone (for at most 30
seconds, then a line says so and the next word runs). On the command line the screen is printed
after that, and no real time passes where no worker runs (the clock moves on to the next step
at once), so the output is always the same. A typed word's screen is printed at once, and what
changes after it shows by itself."""
import argparse
import os
import select
import shlex
import signal
import stat
import sys
import tempfile
import threading
import time

from standin import runner_tryouts

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
DEFAULT_SCREEN = "Plugins.SystemPlugins.FileManagerZEL.main:ZELmain"
# How often the runner looks whether the screen changed by itself while it waits for input.
CHECK_SECONDS = 0.2
# How long the runner waits for a word's work to settle before it runs the next one anyway.
SETTLE_SECONDS = 30.0
# A screen's own steps that follow a key at once (a search started 20 ms after OK, the workers'
# hand-over timer): timers due this soon after the last work count as the key's work. A later
# timer (a scrolling name's first step, a box's own duration) does not.
SOON_SECONDS = 0.5
# The prefix of a word that is always the remote's key.
KEY_PREFIX = "key:"


class UsageError(Exception):
    """Bad input: the runner prints the one line and goes on (or stops, before the start)."""


class Leave(Exception):
    """The runner ends (quit, end of input, the screen closed)."""


# ---------------------------------------------------------------------------------------------
# Options: flags, argparse settings, and what applies the value before the screen opens
# (fn(runner, value), called when the option is given).
# ---------------------------------------------------------------------------------------------


def _folder(path):
    """The absolute path of an existing, readable folder, with a "/" at the end."""
    try:
        st = os.stat(path)
    except PermissionError:
        raise UsageError("cannot read folder: %s (Permission denied)" % path)
    except (FileNotFoundError, NotADirectoryError):
        raise UsageError("no such folder: %s" % path)
    if not stat.S_ISDIR(st.st_mode):
        raise UsageError("no such folder: %s (it is a file)" % path)
    try:
        os.listdir(path)
    except OSError as e:
        raise UsageError("cannot read folder: %s (%s)" % (path, e.strerror or e))
    return os.path.abspath(path).rstrip("/") + "/"


def _start_folder(side):
    def apply(runner, path):
        import importlib
        importlib.import_module("Plugins.SystemPlugins.FileManagerZEL.settings")
        from Components.config import config
        getattr(config.plugins.filemanagerzel, side + "Path").value = _folder(path)
    return apply


def _family(runner, family):
    runner.standin.set_family(family)


def _demo_web(runner, _):
    from standin import demo_web
    demo_web.start_for_movie_module()


OPTIONS = [
    (("--screen",), dict(default=DEFAULT_SCREEN, metavar="MODULE:CLASS",
                         help="the screen to open (default: the file manager); --screens lists them"), None),
    (("--arg",), dict(action="append", default=[], metavar="NAME=VALUE",
                      help="a constructor argument of the screen in place of its sample value"), None),
    (("--screens",), dict(action="store_true", help="list the screens and their arguments, and stop"), None),
    (("--left",), dict(metavar="DIR", help="the file manager's left folder"), _start_folder("Left")),
    (("--right",), dict(metavar="DIR", help="the file manager's right folder"), _start_folder("Right")),
    (("--family",), dict(choices=("pli", "atv"), help="the host family the stand-in plays (default pli)"), _family),
    (("--demo-web",), dict(action="store_true", help="invented sample answers of the web services on a local "
                                                     "server: the title search and the film database for the movie "
                                                     "screens, the subtitle server for --seek, the translation page "
                                                     "for --translate"), _demo_web),
    (("--module-root",), dict(default=os.environ.get("ZEL_MODULE_ROOT", os.path.join(REPO, "build", "python")),
                              metavar="DIR", help="where the built modules are installed (default build/python)"),
     None),
]


def parse_options(argv):
    ap = argparse.ArgumentParser(prog="standin/run.py", description=__doc__, epilog=_commands_help(),
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    for flags, settings, _ in OPTIONS:
        ap.add_argument(*flags, **settings)
    ap.add_argument("lines", nargs="*", metavar="ACTION-LINE",
                    help='action names, keys of the remote or a command, e.g. down ok "type new name" save exit')
    runner_tryouts.add_options(ap)
    return ap.parse_args(argv)


# ---------------------------------------------------------------------------------------------
# Commands: name -> (fn(runner, argument text), usage, what it does)
# ---------------------------------------------------------------------------------------------


def cmd_help(runner, arg):
    runner.out(runner.help_text())


def cmd_wait(runner, arg):
    arg = arg.strip()
    try:
        seconds = float(arg) if arg else 1.0
    except ValueError:
        raise UsageError("wait: not a number of seconds: %s" % arg)
    if not 0 <= seconds <= 3600:
        raise UsageError("wait: give 0 to 3600 seconds, not %s" % arg)
    runner.standin.run(seconds)
    runner.show("waited %g s" % seconds)


def cmd_type(runner, arg):
    from Screens.VirtualKeyBoard import VirtualKeyBoard
    screen = runner.session.current_dialog
    if not isinstance(screen, VirtualKeyBoard):
        raise UsageError("type: no keyboard on screen (the keyboard opens with rename, new folder, edit line ...)")
    screen.setText(arg)
    runner.show("typed %r (save or ok takes it, cancel drops it)" % arg)


def cmd_screen(runner, arg):
    runner.show("screen")


def cmd_shot(runner, arg):
    from standin import screen_shot
    try:
        if arg:
            path = arg
        else:
            # A picture of its own in the temporary folder, never a file in the checkout.
            fd, path = tempfile.mkstemp(prefix="shot-", suffix=".png")
            os.close(fd)
        runner.out("-- shot %s" % screen_shot.draw(path))
    except OSError as e:
        raise UsageError("shot: cannot write %s (%s)" % (e.filename or arg, e.strerror or e))
    except ValueError as e:
        raise UsageError("shot: %s" % e)


def cmd_quit(runner, arg):
    raise Leave()


COMMANDS = {
    "help": (cmd_help, "help", "the actions the screen on top answers to, and these commands"),
    "wait": (cmd_wait, "wait [SECONDS]", "run the interface loop for SECONDS (default 1), then show the screen"),
    "type": (cmd_type, "type TEXT", "put TEXT into the keyboard on screen (then save, or cancel)"),
    "screen": (cmd_screen, "screen", "show the screen again"),
    "shot": (cmd_shot, "shot [FILE.png]", "draw the screen as the receiver lays it out into a picture (without "
                                           "FILE, a new one in the temporary folder)"),
    "quit": (cmd_quit, "quit", "leave (so do Ctrl-D and Ctrl-C)"),
}


def _commands_help():
    return "commands:\n" + "\n".join("  %-24s %s" % (usage, what) for _, usage, what in COMMANDS.values())


# ---------------------------------------------------------------------------------------------
# The runner
# ---------------------------------------------------------------------------------------------


class Runner:
    def __init__(self, args, write=None, real_time=False):
        import standin
        from standin import screen_text
        self.args = args
        # Typed lines: the loop keeps real time while a word's work settles. Command-line lines:
        # where no worker runs, the clock moves on to the next step at once.
        self.real_time = real_time
        self.own_threads = set()   # threads that are not a word's work (the demo web server)
        self.standin = standin
        self.screen_text = screen_text
        self.write = write or (lambda text: (sys.stdout.write(text + "\n"), sys.stdout.flush()))
        self.session = None
        self.printed = {}          # what the last print showed, as a snapshot
        self.last_check = {}
        self.changed_before = set()
        self.bad_input = False     # a line got its one line of bad input
        self.prompted = False      # the prompt is shown and nothing was typed after it

    def out(self, text):
        if self.prompted:
            # Output that comes by itself after the prompt: on a line of its own.
            self.prompted = False
            text = ("\r" if sys.stdout.isatty() else "\n") + text
        self.write(text)

    # -- start -----------------------------------------------------------------------------
    def open(self):
        from standin import runner_screens
        self.session = self.standin.reset()
        for flags, _, apply in OPTIONS:
            value = getattr(self.args, flags[0].lstrip("-").replace("-", "_"))
            if apply is not None and value not in (None, False):
                apply(self, value)
        screen = runner_screens.find(self.args.screen)
        given = {}
        for item in self.args.arg:
            name, sep, value = item.partition("=")
            if not sep or not name:
                raise UsageError("--arg wants NAME=VALUE, not %s" % item)
            given[name] = value
        values, keywords = runner_screens.arguments(self.args.screen, given)
        self.own_threads = set(threading.enumerate())
        try:
            self.session.open(screen, *values, **keywords)
        except Exception as e:
            raise UsageError("%s did not open: %s: %s" % (self.args.screen, type(e).__name__, e))
        self._settle_or_say()
        self.show(None)
        self._check_closed()

    # -- showing ---------------------------------------------------------------------------
    def closed(self):
        d = self.session.current_dialog
        return d is None or not d.__dict__

    def show(self, heading):
        if heading:
            self.out("-- " + heading)
        self.out(self.screen_text.describe(self.session))
        self.printed = self.last_check = self.screen_text.snapshot(self.session)

    def show_if_changed(self):
        """Prints the screen when it changed by itself since the last print. A widget that
        changes at every look (a scrolling name) is an animation: it alone prints nothing."""
        snap = self.screen_text.snapshot(self.session)
        changed_now = _differing(snap, self.last_check)
        animated = changed_now & self.changed_before
        self.changed_before, self.last_check = changed_now, snap
        if _differing(snap, self.printed) - animated:
            self.show("on its own")
            return True
        return False

    # -- input -----------------------------------------------------------------------------
    def handle_line(self, line):
        """Runs one line: a command with its argument, or action names."""
        words = line.split()
        if not words:
            return
        entry = COMMANDS.get(words[0])
        if entry is not None:
            arg = line.strip()[len(words[0]):].strip() if words[0] != "type" else _type_argument(line)
            try:
                entry[0](self, arg)
            except UsageError as e:
                self.bad_input = True
                self.out(str(e))
            self._check_closed()
            return
        for i, word in enumerate(words):
            if self.real_time and i:
                # Typed: the word before showed at once, its work shows as it settles.
                self._settle_or_say()
                self.show_if_changed()
            self.press(word)

    def press(self, word):
        """Sends one word, an action name or the remote's key, then prints the screen: on the
        command line once the work it started has settled; typed, at once (the loop runs on in
        real time and shows the rest). The heading comes first, so that the console lines the
        word makes follow it."""
        from standin import keymaps
        key = word[len(KEY_PREFIX):] if word.startswith(KEY_PREFIX) else None
        if key is None and not _known_action(word) and word in keymaps.KEYS:
            key = word
        if key is None and not _known_action(word) or key is not None and key not in keymaps.KEYS:
            self.bad_input = True
            self.out("not an action name, key or command: %s (help lists them)" % word)
            return
        self.out("-- " + word)
        handled = keymaps.press_key(key) is not None if key is not None else self.standin.press(word)
        if not handled:
            self.out("(not handled)")
        if not self.real_time:
            self._settle_or_say()
        self.show(None)
        self._check_closed()

    def _settle_or_say(self):
        unsettled = self.settle()
        if unsettled:
            self.out("(%s; the next word runs now)" % unsettled)

    # -- settling --------------------------------------------------------------------------
    def _working(self):
        """Whether work runs that will hand calls to the loop: a call waits for it, or a worker
        thread (one the screen started) is alive."""
        if self.standin.loop.has_calls():
            return True
        return any(t.is_alive() for t in threading.enumerate() if t not in self.own_threads)

    def _wait_box(self):
        """Whether a box or pop-up on top asks to wait ("Wait...", "Please wait a moment...")."""
        for overlay in self.standin.shown_overlays(self.session):
            if any("wait" in text.lower() for text in self.standin.texts(overlay).values()):
                return True
        return False

    def settle(self):
        """Runs the loop until the work of the last word has settled: the handed-over calls
        delivered, the workers ended, the timers due soon after the last work run, and no box
        asking to wait. Returns None once settled, else why not (after SETTLE_SECONDS, or at once
        for a box that asks to wait while nothing runs that could take it away)."""
        loop = self.standin.loop
        give_up = time.monotonic() + SETTLE_SECONDS
        last_work = loop.now()
        while True:
            loop.run_pending()
            if self.closed():
                return None
            if time.monotonic() > give_up or loop.now() - last_work > SETTLE_SECONDS:
                return "still working after %g s" % SETTLE_SECONDS
            if self._working():
                loop.wait(0.01)
                last_work = loop.now()
                continue
            due = loop.next_due()
            if due is None or not (due <= last_work + SOON_SECONDS or self._wait_box()):
                return "a box asks to wait, and nothing runs" if self._wait_box() else None
            if self.real_time:
                loop.wait(due - loop.now())
            else:
                # No worker runs: the clock moves on to the next timer at once.
                loop.advance(max(0.0, due - loop.now()))

    def _check_closed(self):
        if self.closed():
            self.out("-- the screen closed")
            raise Leave()

    def help_text(self):
        screen = self.session.current_dialog
        lines = ["The screen on top (%s) answers to these actions, by key map context:"
                 % (screen.__class__.__name__ if screen is not None else "none")]
        for context, names in bound_actions(self.standin):
            lines.append("  %-24s %s" % (context, " ".join(names)))
        lines.append("Keys of the remote (key:NAME where the name is an action too):")
        from standin import keymaps
        lines.append("  " + " ".join(keymaps.KEYS))
        lines.append("Commands:")
        for fn, usage, what in COMMANDS.values():
            lines.append("  %-24s %s" % (usage, what))
        lines.append("Several actions may share a line: down down ok")
        return "\n".join(lines)

    # -- running ---------------------------------------------------------------------------
    def run_lines(self, lines):
        """The command-line lines, one after another, with only the due work between them."""
        for line in lines:
            self.handle_line(line)

    def run_interactive(self, stdin_fd=0):
        """Reads lines from standard input while the interface loop runs in real time. Ctrl-C
        only marks the interrupt, which ends the loop between two of its turns: raised at once,
        it could land inside a callback of a screen, where the screen's own error handling
        might take it."""
        interrupted = []
        previous = signal.signal(signal.SIGINT, lambda *_: interrupted.append(True))
        try:
            self._run_interactive(stdin_fd, interrupted)
        finally:
            signal.signal(signal.SIGINT, previous)

    def _run_interactive(self, stdin_fd, interrupted):
        loop = self.standin.loop
        pending = b""
        prompt = os.isatty(stdin_fd)
        if prompt:
            self.out("(help lists the actions; quit, Ctrl-D or Ctrl-C leaves)")
            self.prompt()
        last_look = time.monotonic()
        while True:
            if interrupted:
                raise KeyboardInterrupt
            loop.run_pending()
            self._check_closed()
            if time.monotonic() - last_look >= CHECK_SECONDS:
                if self.show_if_changed() and prompt:
                    self.prompt()
                last_look = time.monotonic()
            timeout = CHECK_SECONDS
            due = loop.next_due()
            if due is not None:
                timeout = min(timeout, max(0.0, due - loop.now()))
            ready, _, _ = select.select([stdin_fd], [], [], timeout)
            if not ready or interrupted:
                continue
            data = os.read(stdin_fd, 65536)
            self.prompted = False
            if not data:
                if pending.strip():
                    self.handle_line(pending.decode("utf-8", "replace"))
                raise Leave()
            pending += data
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                self.handle_line(line.decode("utf-8", "replace"))
            if prompt and b"\n" not in pending:
                self.prompt()
            last_look = time.monotonic()

    def prompt(self):
        """The prompt before a typed line, on a terminal only."""
        sys.stdout.write("> ")
        sys.stdout.flush()
        self.prompted = True


def _type_argument(line):
    """The text after "type " as typed, inner and trailing blanks kept (one blank after the
    word is the separator)."""
    line = line.rstrip("\r\n").lstrip()
    rest = line[len("type"):]
    return rest[1:] if rest[:1] in (" ", "\t") else rest


def _differing(a, b):
    return {k for k in set(a) | set(b) if a.get(k) != b.get(k)}


def _context_names(keymaps, context):
    names = []
    for table in (keymaps.PLI, keymaps.ATV):
        names.extend(table.get(context, ()))
    names.extend(sorted(keymaps._extra.get(context, ())))
    return names


def _known_action(action):
    from standin import keymaps
    contexts = set(keymaps.PLI) | set(keymaps.ATV) | set(keymaps._extra)
    return any(keymaps.knows(c, action) for c in contexts)


def bound_actions(standin):
    """[(context, [action names])] that the bound key maps answer to, in dispatch order: the
    names a map handles and its context knows (every name of the context for a map that takes
    any action)."""
    from standin import keymaps
    out = {}
    for context, amap in standin.bound_contexts():
        handled = getattr(amap, "actions", None)
        candidates = list(handled) if isinstance(handled, dict) else _context_names(keymaps, context)
        names = out.setdefault(context, [])
        for name in candidates:
            if keymaps.knows(context, name) and name not in names:
                names.append(name)
    return [(c, n) for c, n in out.items() if n]


def _setup_path(module_root):
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if here not in sys.path:
        sys.path.insert(0, here)
    if module_root and module_root not in sys.path:
        sys.path.insert(1, module_root)


def _with_private_folders(args, argv):
    """The runner again, in a mount namespace with a private folder over each fixed folder of
    the host that the screen writes (the movie screens' settings folder): its exit status, or
    None where no such namespace can be made (after one line on what cannot work)."""
    from standin import private_paths, runner_screens
    folders = runner_screens.fixed_folders(args.screen)
    if not folders or os.environ.get(private_paths.INSIDE):
        return None
    status, why = private_paths.run_private([sys.executable, os.path.join(REPO, "standin", "run.py")] + argv,
                                            [folder for folder, _ in folders])
    if status is None:
        for folder, feature in folders:
            where = ("this machine's own %s is used" % folder if os.path.isdir(folder)
                     else "%s cannot work: this machine has no %s" % (feature, folder))
            print("%s (no private folder over it: %s)" % (where, why), file=sys.stderr)
    return status


def _own_command():
    """The words that start this runner from the current folder: Debian's Python and run.py,
    relative to here when it lies below."""
    run_py = os.path.join(REPO, "standin", "run.py")
    relative = os.path.relpath(run_py)
    return [sys.executable, run_py if relative.startswith("..") else relative]


def main(argv=None):
    argv = sys.argv[1:] if argv is None else list(argv)
    args = parse_options(argv)
    module_root = os.path.abspath(args.module_root)
    _setup_path(module_root)
    from standin import private_paths, runner_screens
    runner_screens.BUILT_ROOT[0] = module_root
    if args.screens:
        print(runner_screens.listing(_own_command()))
        return 0
    if runner_tryouts.wanted(args):
        return runner_tryouts.run(args, bool(args.lines or args.arg or args.left or args.right
                                                 or args.screen != DEFAULT_SCREEN))
    status = _with_private_folders(args, argv)
    if status is not None:
        return status
    with private_paths.removed_if_made(runner_screens.PICTURES_FOLDER):
        return _run(args)


def _run(args):
    from standin import runner_screens
    runner = Runner(args, real_time=not args.lines)
    try:
        try:
            runner.open()
        except (UsageError, runner_screens.ScreenError) as e:
            print(str(e), file=sys.stderr)
            return 2
        if args.lines:
            runner.run_lines(args.lines)
        else:
            runner.run_interactive()
    except Leave:
        pass
    except KeyboardInterrupt:
        print("-- interrupted", file=sys.stderr)
        return 130
    # Bad input on the command line ends in exit status 2, as at the start; the lines after it
    # still ran. Typed lines only get their one line.
    return 2 if args.lines and runner.bad_input else 0


if __name__ == "__main__":
    sys.exit(main())
