"""Child processes: a shell command with both outputs read, and a text quoted as one argument."""
import subprocess

import pytest

import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)


@pytest.mark.parametrize("text", ["plain", "with blank", "it's", "$(touch x)", "-rf", "a;b", "žluť", ""])
def test_shell_quote_keeps_one_argument(text, tmp_path):
    quoted = sg.shell_quote(text)
    out = subprocess.run("printf '%s' " + quoted, shell=True, capture_output=True, cwd=tmp_path)
    assert out.stdout.decode() == text
    assert list(tmp_path.iterdir()) == []


def test_run_shell_reads_both_outputs_without_deadlock():
    status, out, err = sg.run_shell("echo hi; echo err >&2; exit 3")
    assert (status, out, err) == (3, b"hi\n", b"err\n")
    # More than a pipe buffer on the error output while standard output stays open.
    status, out, err = sg.run_shell("head -c 300000 /dev/zero >&2; echo done")
    assert status == 0 and out == b"done\n" and len(err) == 300000


def test_run_shell_refuses_a_command_holding_a_nul(tmp_path):
    # sh would read the command up to the NUL and run that part: the touch.
    mark = tmp_path / "ran"
    with pytest.raises(ValueError, match="^embedded null byte$"):
        sg.run_shell("touch %s\0; echo rest" % sg.shell_quote(str(mark)))
    assert not mark.exists()
