"""ZELmain.execute (the shell runner) and ZELmain.human_size (the size text)."""
import math
import random
import signal
import threading
import time

import pytest


# ------------------------------------------------------------------------------- human_size

@pytest.mark.parametrize("n, text", [
    (0, "0 B"),
    (1, "1 B"),
    (1023, "1,023 B"),
    (1024, "1.0 KiB"),
    (1280, "1.2 KiB"),            # 1.25 rounds half to even
    (1536, "1.5 KiB"),
    (1048575, "1,024.0 KiB"),     # one below 1024 ** 2 stays in KiB
    (1048576, "1.0 MiB"),
    (20971520, "20.0 MiB"),
    (5 * 1024 ** 4 + 1024 ** 3 * 512, "5.5 TiB"),
    (1024 ** 9, "1,024.0 YiB"),   # the exponent stops at Yi, the number grows
    (1024 ** 10, "1,048,576.0 YiB"),
    (-5, "-5 B"),
])
def test_human_size_table(screen, n, text):
    assert screen.human_size(n) == text


def reference_human_size(n, pow=0, b=1024, u="B", pre=[""] + [x + "i" for x in "KMGTPEZY"]):
    m = n * b ** pow
    e = min(int(math.log(max(m, 1), b)), len(pre) - 1)
    return "{0:,.{1}f} {2}{3}".format(m / b ** float(e), 0 if e == 0 else 1, pre[e], u)


def test_human_size_matches_python_formatting_on_many_counts(screen):
    rng = random.Random(20261231)
    counts = [rng.randrange(0, 2 ** rng.randrange(1, 90)) for _ in range(3000)]
    counts += [1024 ** k + d for k in range(1, 9) for d in (-1, 0, 1)]
    counts += [int(1024 ** k * (x + 0.05)) for k in range(1, 6) for x in range(1, 10)]  # halfway cases
    assert [screen.human_size(n) for n in counts] == [reference_human_size(n) for n in counts]


def test_human_size_takes_its_parameters_by_keyword(screen):
    assert screen.human_size(n=2048, u="b") == "2.0 Kib"
    assert screen.human_size(3, pow=2) == "3.0 MiB"
    assert screen.human_size(1500, b=1000, pre=["", "k", "M"]) == "1.5 kB"
    assert screen.human_size(10 ** 9, b=1000, pre=["", "k", "M"]) == "1,000.0 MB"


# ---------------------------------------------------------------------------------- execute

def test_execute_returns_output_unchanged_and_prints_nothing(screen, capsys):
    assert screen.execute("printf 'a b\\n\\nc\\n'; echo note >&2") == "a b\n\nc\n"
    assert screen.execute("true") == ""
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("cmd, returned, printed", [
    ("echo out; echo 'bad thing' >&2; exit 1", "bad thing\n", "b'bad thing\\n'"),
    ("exit 1", "", "b''"),
    ("printf 'x\\ty' >&2; exit 7", "x\ty", "b'x\\ty'"),
])
def test_execute_failure_returns_error_text_and_prints_two_lines(screen, capsys, cmd, returned, printed):
    assert screen.execute(cmd) == returned
    assert capsys.readouterr().out == "Error: failed to execute command: %s\n%s\n" % (cmd, printed)


def test_execute_missing_command_is_a_failed_command(screen, capsys):
    result = screen.execute("no-such-command-here")
    assert "not found" in result
    out = capsys.readouterr().out.splitlines()
    assert out[0] == "Error: failed to execute command: no-such-command-here"
    assert out[1].startswith("b'") and "not found" in out[1]


def test_execute_refuses_a_command_with_a_nul_instead_of_running_its_first_part(screen, tmp_path):
    mark = tmp_path / "ran"
    with pytest.raises(ValueError):
        screen.execute("touch %s\0; echo rest" % mark)
    assert not mark.exists()


def test_execute_output_that_is_not_utf8_still_gives_text(screen):
    assert screen.execute("printf 'ok \\377\\n'") == "ok \ufffd\n"


def test_execute_reads_large_output_and_error_text_together(screen, capsys):
    # 2 MiB on each pipe: reading one pipe to its end before the other would block forever.
    cmd = "head -c 2097152 /dev/zero | tr '\\0' e >&2; head -c 2097152 /dev/zero | tr '\\0' o; exit 3"
    done = {}
    worker = threading.Thread(target=lambda: done.setdefault("r", screen.execute(cmd)), daemon=True)
    worker.start()
    worker.join(30)
    assert not worker.is_alive(), "execute blocked on a full pipe"
    assert done["r"] == "e" * 2097152
    capsys.readouterr()


def test_execute_lets_other_threads_run_while_it_waits(screen):
    ticks = []
    stop = threading.Event()

    def ticker():
        while not stop.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.01)

    t = threading.Thread(target=ticker, daemon=True)
    t.start()
    time.sleep(0.05)
    before = len(ticks)
    screen.execute("sleep 0.5")
    during = len(ticks) - before
    stop.set()
    t.join()
    assert during >= 20, "the GIL was held while the command ran (%d ticks)" % during


def ignored_signals(status_text):
    """The signal numbers in the SigIgn mask of a /proc/<pid>/status text."""
    (line,) = [l for l in status_text.splitlines() if l.startswith("SigIgn:")]
    mask = int(line.split()[1], 16)
    return {n for n in range(1, 65) if mask >> (n - 1) & 1}


def test_execute_gives_the_command_back_the_default_pipe_and_file_size_signals(screen):
    # Python ignores both in its own process. A command that inherited that would not end at a
    # closed pipe or at the file-size limit but write on, printing a write error after each try.
    for sig in (signal.SIGPIPE, signal.SIGXFSZ):
        assert signal.getsignal(sig) == signal.SIG_IGN
    ignored = ignored_signals(screen.execute("cat /proc/self/status"))
    assert signal.SIGPIPE not in ignored and signal.SIGXFSZ not in ignored, sorted(ignored)
