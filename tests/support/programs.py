"""Stand-in programs put first on PATH (real shell scripts that the code under test runs)."""
import os
import textwrap


def put_program_first_on_path(monkeypatch, bin_dir, name, script):
    """Writes an executable shell script `name` into bin_dir and puts bin_dir first on PATH."""
    bin_dir.mkdir(exist_ok=True)
    program = bin_dir / name
    program.write_text(script)
    program.chmod(0o755)
    monkeypatch.setenv("PATH", "%s:%s" % (bin_dir, os.environ["PATH"]))
    return program


def fake_program(monkeypatch, bin_dir, name, out, err="", status=0, delay=0, calls=None):
    """A program `name` first on PATH that waits `delay` seconds, prints `out` and `err`, and
    exits with `status`; with `calls` (a path), each run appends its arguments there."""
    bin_dir.mkdir(exist_ok=True)
    (bin_dir / (name + ".out")).write_text(out)
    (bin_dir / (name + ".err")).write_text(err)
    record = 'echo "$*" >> %s\n' % calls if calls else ""
    return put_program_first_on_path(monkeypatch, bin_dir, name, textwrap.dedent("""\
        #!/bin/sh
        %ssleep %s
        cat %s
        cat %s >&2
        exit %d
    """) % (record, delay, bin_dir / (name + ".out"), bin_dir / (name + ".err"), status))
