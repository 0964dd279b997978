"""Shared helpers of the file-manager screen tests: open ZELmain on real folders."""
import importlib
import os
import textwrap

import pytest

PKG = "Plugins.SystemPlugins.FileManagerZEL"


def fm():
    return importlib.import_module(PKG + ".main")


def settings():
    fm()   # its settings module declares the section
    from Components.config import config
    return config.plugins.filemanagerzel


def open_fm(host, left, right, truncate=False):
    """Opens the file manager with the given start folders (None: the device list)."""
    s = settings()
    s.LeftPath.value = left
    s.RightPath.value = right
    s.truncatePath.value = truncate
    return host.open(fm().ZELmain)


def move_to(pane, filename):
    """Puts the pane's cursor on the row whose getFilename() is filename."""
    for i in range(len(pane.list)):
        pane.moveToIndex(i)
        if pane.getFilename() == filename:
            return i
    raise AssertionError("no row %r in %r" % (filename, pane.getCurrentDirectory()))


class Spy:
    """Records calls of chosen methods of real objects (in order) and passes them through."""

    def __init__(self):
        self.calls = []

    def watch(self, obj, label, *methods):
        for name in methods:
            original = getattr(obj, name)

            def wrapper(*a, _name=name, _orig=original, **k):
                self.calls.append((label, _name) + a)
                return _orig(*a, **k)
            setattr(obj, name, wrapper)
        return self


class removed_setting:
    """Within the block the setting is missing (reading it fails, as in a host without it);
    afterwards the same element is back."""

    def __init__(self, name):
        self.name = name

    def __enter__(self):
        self.element = getattr(settings(), self.name)
        delattr(settings(), self.name)

    def __exit__(self, *exc):
        setattr(settings(), self.name, self.element)


@pytest.fixture
def main():
    """The file-manager module."""
    return fm()


@pytest.fixture
def screen(host, tmp_path, main):
    """ZELmain opened on two empty folders under tmp_path ("left" and "right")."""
    (tmp_path / "left").mkdir()
    (tmp_path / "right").mkdir()
    return open_fm(host, str(tmp_path / "left") + "/", str(tmp_path / "right") + "/")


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
