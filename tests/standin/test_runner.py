"""The command-line runner (standin/run.py) as a person uses it: the READMEs' examples pasted
as they are, a session typed while the loop runs in real time, typing into the keyboard, the
printed screen, every screen of the modules, and bad input answered in one line."""
import json
import os
import re
import shlex
import shutil
import signal
import subprocess
import threading
import time

import pytest

from support.modules import MODULE_ROOT, REPO
from support.runner_process import RUN, env_for
from standin import runner, runner_screens


def run(tmp_path, *args, timeout=60):
    return subprocess.run(RUN + list(args), cwd=REPO, env=env_for(tmp_path), stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=timeout)


@pytest.fixture
def panes(tmp_path):
    left, right = tmp_path / "left", tmp_path / "right"
    left.mkdir()
    right.mkdir()
    (left / "note.txt").write_text("hello\n")
    return left, right


RUNNER = "/usr/bin/python3 standin/run.py"
FOLDERS = "d=$(mktemp -d) && mkdir \"$d/left\" \"$d/right\" && printf 'hello\\n' > \"$d/left/note.txt\"\n"
PANES = RUNNER + ' --left "$d/left" --right "$d/right"'
MOVIES = "Plugins.Extensions.IMDbZEL.plugin:"


def readme_lines():
    """{(README, command line)}: each runner command line of the indented blocks of both
    READMEs, after the block's lines before it that set it up (its folders); a session (typed
    lines after its "$ " command) by its command."""
    found = set()
    for readme in ("README.md", "standin/README.md"):
        for block in re.findall(r"(?:^(?: {4}| {6})\S.*\n)+", (REPO / readme).read_text(), re.M):
            lines = [l.strip() for l in block.splitlines()]
            if lines[0].startswith("$ " + RUNNER):
                found.add((readme, lines[0]))
                continue
            runs = [i for i, l in enumerate(lines) if l.startswith(RUNNER)]
            setup = "".join(l + "\n" for l in lines[:runs[0]]) if runs else ""
            found.update((readme, setup + lines[i]) for i in runs)
    return found


# Every runner command line of the READMEs, with what its run must show: the outcome that the
# text promises, on the output of the line run as it is pasted. The session is typed by
# test_readme_session.
README_LINES = {
    ("README.md", FOLDERS + PANES + " down ok cancel"):
        lambda out: "[ZELPreviewTextFile]" in screens_after(out, "ok")
        and screens_after(out, "cancel").startswith("[ZELmain]"),
    ("README.md", FOLDERS + PANES + " down menu ok ok"):
        lambda out: "  list_right:\n      ..\n      note.txt\n" in screens_after(out, "ok"),
    ("README.md", RUNNER + " --screen Plugins.SystemPlugins.FileManagerZEL.main:ZELPreviewImageFile "
                  "--arg filename=standin/python/Plugins/Extensions/IMDbZEL/skin/images/nocover.jpg exit"):
        lambda out: "  mBackdrop:     [picture nocover.jpg]" in out
        and out.endswith("\n-- exit\n[ActionMap] unknown action SetupActions/cancel! typo in keymap?\n"
                         "[ActionMap] unknown action MoviePlayerActions/leavePlayerOnExit! typo in keymap?\n"
                         "(no screen)\n-- the screen closed\n"),
    ("README.md", RUNNER + " --screen " + MOVIES + "ZELimdbMain down"):
        lambda out: "      Night Train\n    > The News\n" in screens_after(out, "down"),
    ("README.md", RUNNER + " --demo-web --screen " + MOVIES + "ZELimdbConfirmMovie --arg search=none down shot"):
        lambda out: "\n    > 2." in screens_after(out, "down") and re.search(r"^-- shot /\S+\.png$", out, re.M),
    ("README.md", RUNNER + " --demo-web --screen " + MOVIES + "ZELimdbMain ok ok right right ok cancel cancel cancel yellow"):
        lambda out: screens_after(out, "yellow").startswith(
            "(over ZELimdbMain)\n[ZELimdbFavorites] My Favorites\n  subTitle:      Favorites: 1\n"
            "  favList:\n    > Harbour of Paper Boats (2011)\n")
        and "  remove:        green: Remove from Favorites\n" in screens_after(out, "yellow"),
    ("standin/README.md", FOLDERS + PANES + ' down ok cancel "wait 0.5" help'):
        lambda out: screens_after(out, "waited 0.5 s").startswith("[ZELmain]") and "The screen on top (ZELmain)" in out,
    ("standin/README.md", RUNNER + " --demo-web --screen " + MOVIES + "ZELimdbConfirmMovie"):
        lambda out: "  subTitle:      Found: 3\n  imdbList:\n    > 1.    Harbour of Paper Boats (2011)\n" in out,
    ("README.md", "$ " + PANES): None,
    # The seeker's and the translator's sessions, run and compared line by line in test_runner_tryouts.
    ("README.md", "$ " + RUNNER + ' --demo-web --seek "Harbour of Paper Boats" --year 2011 --lang en --lang de '
                  "--download 1"): None,
    ("README.md", "$ " + RUNNER + ' --demo-web --translate "Good morning" --from en --to de'): None,
    ("README.md", "$ " + RUNNER + ' --translate "Good morning" --to de'): None,
}


def test_the_readme_lines_are_the_tested_ones():
    assert readme_lines() == set(README_LINES)


@pytest.mark.parametrize("where,block", [k for k, v in README_LINES.items() if v is not None])
def test_readme_lines_work_as_pasted(run_isolated, tmp_path, where, block):
    [(rc, out, err)] = runs_in_private_tmp(run_isolated, tmp_path, [[block]], command=["bash", "-e", "-c"])
    assert rc == 0 and "Traceback" not in out + err, (where, block, err[-2000:])
    assert README_LINES[where, block](out), (where, block, out[-4000:])


class Session:
    """The runner reading typed lines; `until(text)` waits for output to show `text`."""

    def __init__(self, tmp_path, *args):
        self.proc = subprocess.Popen(RUN + list(args), cwd=REPO, env=env_for(tmp_path), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.output, self.errors = [], []
        for stream, into in ((self.proc.stdout, self.output), (self.proc.stderr, self.errors)):
            threading.Thread(target=lambda s=stream, i=into: [i.append(l) for l in s], daemon=True).start()

    def text(self):
        return "".join(self.output)

    def type(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def until(self, predicate, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if predicate(self.text()):
                return
            time.sleep(0.05)
        raise AssertionError("runner did not show it:\n" + self.text()[-3000:] + "".join(self.errors)[-2000:])

    def end(self):
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        return self.proc.wait(timeout=20)


def readme_session():
    """The README's session: its command and the lines typed in it."""
    text = (REPO / "README.md").read_text()
    block = re.search(r"^    \$ (/usr/bin/python3 standin/run\.py .*)\n((?:    .*\n)+)", text, re.M)
    return block.group(1), [l[len("    > "):] for l in block.group(2).splitlines() if l.startswith("    > ")]


def test_readme_session(tmp_path, panes):
    """The session typed on a terminal as the README shows it: the prompt before each line, the
    copy shown by itself, then the rename."""
    command, typed = readme_session()
    assert typed[0] == "down menu" and typed[-1] == "quit"
    primary, secondary = os.openpty()
    proc = subprocess.Popen(["bash", "-c", "exec " + command], cwd=REPO, stdin=secondary, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=dict(env_for(tmp_path), d=str(tmp_path)), text=True)
    os.close(secondary)
    output = []
    threading.Thread(target=lambda: output.extend(proc.stdout), daemon=True).start()

    def shown(expected, before):
        # As a person waits: the last word's screen shown, no copy running, nothing new for a while.
        deadline, seen = time.monotonic() + 30, -1
        while time.monotonic() < deadline:
            text = "".join(output)
            last_screen = text.rsplit("\n-- ", 1)[-1]
            if seen == len(text) and text.count(expected) > before and "ZELWorkingTicker" not in last_screen:
                return
            seen = len(text)
            time.sleep(0.5)
        raise AssertionError("the runner did not show %s:\n%s" % (expected, "".join(output)[-3000:]))
    try:
        expected, before = "[ZELmain]", 0
        for line in typed:
            shown(expected, before)
            expected = "-- " + ("typed" if line.startswith("type ") else line.split()[-1])
            before = "".join(output).count(expected)
            os.write(primary, line.encode() + b"\n")
        assert proc.wait(timeout=30) == 0, proc.stderr.read()
    finally:
        os.close(primary)
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    out = "".join(output)
    assert "\n> " in out and "-- on its own" in out
    assert sorted(os.listdir(panes[0])) == ["greeting.txt"] and sorted(os.listdir(panes[1])) == ["note.txt"]


def test_a_copy_finishes_and_shows_without_wait(tmp_path, panes):
    left, right = panes
    s = Session(tmp_path, "--left", str(left), "--right", str(right))
    s.until(lambda t: "note.txt" in t)
    s.type("down menu ok ok")            # Copy, then Yes in the confirm box
    # The copy's end and the refreshed right pane show by themselves.
    s.until(lambda t: re.search(r"-- on its own\n(?:.*\n)*?  list_right:\n      \.\.\n      note\.txt", t))
    assert (right / "note.txt").read_text() == "hello\n"
    s.type("quit")
    assert s.end() == 0
    assert "Traceback" not in "".join(s.errors)


def test_ctrl_c_leaves_in_one_line(tmp_path, panes):
    s = Session(tmp_path, "--left", str(panes[0]), "--right", str(panes[1]))
    s.until(lambda t: "[ZELmain]" in t)
    s.proc.send_signal(signal.SIGINT)
    assert s.proc.wait(timeout=20) == 130
    assert "".join(s.errors).strip().splitlines()[-1] == "-- interrupted"
    assert "Traceback" not in "".join(s.errors)


def test_typed_text_renames_and_makes_a_folder(tmp_path, panes):
    left, right = panes
    proc = run(tmp_path, "--left", str(left), "--right", str(right),
               "down menu down down down ok", "type greeting  two.txt", "save",
               "menu down down down down ok", "ok", "type new folder", "ok")
    assert proc.returncode == 0, proc.stderr
    assert sorted(os.listdir(left)) == ["greeting  two.txt", "new folder"]
    assert "  text:          greeting  two.txt" in proc.stdout
    # Outside the keyboard, type says so and nothing changes.
    proc = run(tmp_path, "--left", str(left), "--right", str(right), "type x")
    assert "type: no keyboard on screen" in proc.stdout


def screens_after(output, heading):
    """The screen printed after the action line `-- heading` (the last one)."""
    return output.split("-- %s\n" % heading)[-1].split("\n-- ")[0]


def test_the_screen_as_seen(tmp_path, panes):
    left, right = panes
    long_name = "a-name-much-too-long-for-one-row-of-the-pane-so-that-it-scrolls.txt"
    (left / long_name).write_text("")
    proc = run(tmp_path, "--left", str(left), "--right", str(right), "down", "wait 1.2", "down", "right", "left", "menu")
    assert proc.returncode == 0, proc.stderr
    out = proc.stdout
    # The active pane is marked and its cursor row too; the other pane shows no cursor.
    after_down = screens_after(out, "down")
    assert "  list_left (active):\n      ..\n      " in after_down and "    > note.txt" in after_down
    assert "  list_right:\n      ..\n" in after_down
    # The marquee scrolls the long name while the cursor is on it, and leaves with it.
    assert re.search(r"^  anim: +\S*-too-long-for", screens_after(out, "waited 1.2 s"), re.M)
    assert "anim:" not in after_down
    # The pop-up is on top of the screen beneath, every row with the cursor on the first.
    popup = screens_after(out, "menu").split("  on top: [ZELpopUpMenu]\n")
    assert "[ZELmain] FileManagerZEL" in popup[0]
    assert popup[1].startswith("    list:\n      > Copy\n        Move\n        Delete\n        Rename\n")
    # Right makes the other pane the active one.
    assert "  list_right (active):" in screens_after(out, "right")
    assert "  list_left (active):" in screens_after(out, "left")


def test_folders_and_setting_values_as_seen(tmp_path, panes):
    left, right = panes
    (left / "sub").mkdir()
    proc = run(tmp_path, "--left", str(left), "--right", str(right), "menu moveEnd up ok", "down right")
    assert proc.returncode == 0, proc.stderr
    # A folder ends in "/" (the parent's row is ".." as it is).
    assert "  list_left (active):\n    > ..\n      sub/\n      note.txt\n" in proc.stdout
    # The settings list opened from the pop-up's end: each caption with its value, in a column.
    assert "  config:\n      Truncate path          yes\n    > Save position on list  no\n" \
           "      Show status in player  no\n      Player for TS files    DVB (1)\n" in screens_after(proc.stdout, "right")


def test_help_lists_the_bound_actions(tmp_path, panes):
    proc = run(tmp_path, "--left", str(panes[0]), "--right", str(panes[1]), "help", "menu", "help")
    assert proc.returncode == 0, proc.stderr
    first, second = proc.stdout.split("The screen on top")[1:3]
    assert re.search(r"^  MenuActions +menu$", first, re.M)
    assert re.search(r"^  OkCancelActions +ok cancel$", first, re.M)
    for command in ("help", "wait [SECONDS]", "type TEXT", "quit"):
        assert "\n  " + command in first
    # With the pop-up shown, its own map comes first.
    assert second.split("\n")[1].split() == ["DirectionActions", "up", "down"]


@pytest.mark.parametrize("args,line", [
    (["--left", "/no/such/dir"], "no such folder: /no/such/dir"),
    (["--right", "{file}"], "no such folder: {file} (it is a file)"),
    (["--screen", "Plugins.Nope.x:Y"], "no such screen: Plugins.Nope.x:Y (no module Plugins.Nope.x; --screens lists them)"),
    (["--screen", "Plugins.Extensions.IMDbZEL.plugin:Nope"],
     "no such screen: Plugins.Extensions.IMDbZEL.plugin:Nope (Plugins.Extensions.IMDbZEL.plugin has no screen class Nope; --screens lists them)"),
    (["--screen", "ZELmain"], "no such screen: ZELmain (give MODULE:CLASS"),
    (["--screen", "Plugins.Extensions.IMDbZEL.plugin:ZELimdbPerson", "--arg", "age=3"],
     "ZELimdbPerson takes no argument age (it takes tmdbID, who)"),
    (["--screen", "Plugins.SystemPlugins.FileManagerZEL.main:ZELmain", "--module-root", "{tmp}/none"],
     "the module Plugins.SystemPlugins.FileManagerZEL.main is not built under {tmp}/none"),
])
def test_bad_start_gets_one_line(tmp_path, args, line):
    f = tmp_path / "plain.txt"
    f.write_text("")
    args = [a.format(file=f, tmp=tmp_path) for a in args]
    proc = run(tmp_path, *args)
    assert proc.returncode == 2
    assert proc.stderr.strip().splitlines()[-1].startswith(line.format(file=f, tmp=tmp_path)), proc.stderr


def test_bad_lines_get_one_line_and_the_runner_goes_on(tmp_path, panes):
    missing = tmp_path / "missing" / "fm.png"
    proc = run(tmp_path, "--left", str(panes[0]), "--right", str(panes[1]), "wait abc", "wait -1", "frobnicate",
               "key:frobnicate", "shot %s" % missing, "down")
    # Bad input on the command line: exit status 2 at the end, as for a bad start.
    assert proc.returncode == 2 and "Traceback" not in proc.stderr
    assert "wait: not a number of seconds: abc\nwait: give 0 to 3600 seconds, not -1\n" \
           "not an action name, key or command: frobnicate (help lists them)\n" \
           "not an action name, key or command: key:frobnicate (help lists them)\n" \
           "shot: cannot write %s (No such file or directory)\n-- down\n" % missing in proc.stdout


def test_usage_names_every_command_and_the_keys(tmp_path):
    usage = run(tmp_path, "--help").stdout
    for command in runner.COMMANDS.values():
        assert "\n  %s " % command[1] in usage
    assert "key:NAME" in usage and "exit" in usage


def run_as_nobody(tmp_path, *args):
    """The runner as another user (nobody); skips where the repository is not readable for it."""
    os.chmod(tmp_path, 0o755)
    proc = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", *RUN, *args,
                           "--module-root", str(MODULE_ROOT)],
                          cwd="/", env=dict(env_for(tmp_path), STANDIN_SETTINGS="/dev/null"),
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
    if "Permission denied" in proc.stderr and "run.py" in proc.stderr:
        pytest.skip("the repository is not readable by another user here")
    return proc


needs_setpriv = pytest.mark.skipif(os.geteuid() != 0 or not shutil.which("setpriv"),
                                   reason="needs root and setpriv to run as another user")


@needs_setpriv
def test_unreadable_folder_gets_one_line(tmp_path):
    locked = tmp_path / "locked"
    locked.mkdir(mode=0o700)
    code = run_as_nobody(tmp_path, "--left", str(locked))
    assert code.returncode == 2, code.stderr
    assert code.stderr.strip().splitlines()[-1] == "cannot read folder: %s (Permission denied)" % locked


@needs_setpriv
def test_without_a_private_settings_folder_one_line_says_what_cannot_work(tmp_path):
    proc = run_as_nobody(tmp_path, "--screen", "Plugins.Extensions.IMDbZEL.plugin:ZELimdbFavorites")
    assert proc.returncode == 0 and "[ZELimdbFavorites]" in proc.stdout, proc.stderr
    [line] = [l for l in proc.stderr.splitlines() if "/etc/enigma2" in l]
    if os.path.isdir("/etc/enigma2"):
        assert line.startswith("this machine's own /etc/enigma2 is used (no private folder over it: ")
    else:
        assert line == ('favourites ("Add to Fav" and the favourites list) cannot work: this machine has no '
                        '/etc/enigma2 (no private folder over it: a private mount namespace needs root)')


def runs_in_private_tmp(run_isolated, tmp_path, runs, command=RUN):
    """[(exit status, stdout, stderr)] of the runner (or `command`) with each argument list of
    `runs`, in a mount namespace whose /tmp is an overlay: the movie screens empty and refill
    the fixed /tmp/zelimdb, which stays in it."""
    code = "\n".join([
        "import json, subprocess",
        "out = []",
        "for args in %r:" % [list(r) for r in runs],
        "    p = subprocess.run(%r + args, capture_output=True, text=True, timeout=60," % list(command),
        "                       stdin=subprocess.DEVNULL, cwd=%r)" % str(REPO),
        "    out.append([p.returncode, p.stdout, p.stderr])",
        "print('RESULT:' + json.dumps(out))",
    ])
    anchor = tmp_path / "anchor"
    anchor.write_text("")
    # The anchor lays an overlay over /tmp: the picture folder that the screens make stays in it.
    proc = run_isolated(code, binds={"/tmp/.zelimdb-test-anchor": str(anchor), "/tmp/zelimdb": None},
                        env=env_for(tmp_path), timeout=600)
    assert proc.returncode == 0, proc.stderr[-3000:]
    return json.loads([l for l in proc.stdout.splitlines() if l.startswith("RESULT:")][-1][len("RESULT:"):])


def test_every_screen_of_the_modules_opens(run_isolated, tmp_path):
    """Each line of --screens, pasted as it is, opens its screen with every sample argument and
    prints it."""
    listing = run(tmp_path, "--screens").stdout.splitlines()
    assert [shlex.split(line)[3] for line in listing] == list(runner_screens.SCREENS)
    assert not [line for line in listing if line.endswith("...")]
    runs = [shlex.split(line)[2:] + ["wait 0.3"] for line in listing]
    result = runs_in_private_tmp(run_isolated, tmp_path, runs)
    for args, (rc, out, err) in zip(runs, result):
        name = args[1]
        cls = name.partition(":")[2]
        assert rc == 0 and "Traceback" not in err, (name, err[-2000:])
        # The screens that search the web at once close when the search fails (no web here).
        searches = cls in ("ZELimdbConfirmMovie", "ZELimdbAutoStart")
        assert ("[%s]" % cls in out) or (searches and "-- the screen closed" in out), (name, out)


def test_favourites_are_added_and_listed_in_a_private_settings_folder(run_isolated, tmp_path):
    """The guide's events, the results and the favourites moved by keys, the details screen's
    selected button; "Add to Fav" writes into a private folder over the host's settings folder,
    which the machine's own never sees."""
    settings_folder_before = os.path.lexists("/etc/enigma2")
    [(rc, out, err)] = runs_in_private_tmp(run_isolated, tmp_path, [[
        "--demo-web", "--screen", "Plugins.Extensions.IMDbZEL.plugin:ZELimdbMain",
        "down ok", "wait 1", "down ok", "wait 2",              # the second event, the second film
        "right", "right ok",                                   # Add to Fav
        "cancel cancel cancel", "yellow"]])                    # the notice, the details, the results
    assert rc == 0 and "Traceback" not in err, err[-2000:]
    assert "  mTrailer (selected): Trailer\n" in screens_after(out, "waited 2 s")
    assert "  mFavorites (selected): Add to Fav\n" in screens_after(out, "right")
    assert "    message:       was added to the favorites" in screens_after(out, "ok")
    favourites = screens_after(out, "yellow")
    assert favourites.startswith("(over ZELimdbMain)\n[ZELimdbFavorites] My Favorites\n  subTitle:      Favorites: 1\n"
                                 "  favList:\n    > The Quiet Relay (2019)\n"), favourites
    assert os.path.lexists("/etc/enigma2") == settings_folder_before
