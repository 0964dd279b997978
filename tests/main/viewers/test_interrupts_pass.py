"""Steps whose failures the file manager shows in a box or prints stop only ordinary errors, as
`except Exception:` does: a KeyboardInterrupt or a SystemExit raised inside them reaches the
caller, and nothing is shown for it."""
import os

import pytest

from .test_image_viewer import picture


class RaisingIndex:
    """A line number whose use as an index raises `exc`."""

    def __init__(self, exc):
        self.exc = exc

    def __index__(self):
        raise self.exc


def edited_line(host, fm, browser, tmp_path, monkeypatch, exc):
    path = tmp_path / "a.txt"
    path.write_bytes(b"a\nb\n")
    viewer = host.open(fm.ZELPreviewTextFile, str(path))
    viewer.oldText, viewer.lineNumber = "a", RaisingIndex(exc)
    try:
        viewer.editLineReturn("new")
    finally:
        assert not viewer.cacheDialog.Shown
        assert path.read_bytes() == b"a\nb\n"


def saved_file(host, fm, browser, tmp_path, monkeypatch, exc):
    path = tmp_path / "a.txt"
    path.write_bytes(b"a\nb\n")
    viewer = host.open(fm.ZELPreviewTextFile, str(path))
    host.keys("red", "cancel")            # a line deleted, then the save question
    assert viewer.cacheDialog.history[-1]["YesNo"]

    def interrupted(_path):
        raise exc

    monkeypatch.setattr(fm, "fileExists", interrupted, raising=False)
    viewer.cacheDialog.response = lambda: "Yes"
    try:
        viewer.ZELdialogResponse()
    finally:
        assert path.read_bytes() == b"a\nb\n"


def opened_picture(host, fm, browser, tmp_path, monkeypatch, exc):
    viewer = host.open(fm.ZELPreviewImageFile, picture(tmp_path / "a.png"))

    def interrupted(*args):
        raise exc

    viewer.doProcessImage = interrupted
    viewer.layoutFinished()


def new_folder(host, fm, browser, tmp_path, monkeypatch, exc):
    class InterruptedOs:
        def __getattr__(self, name):
            return getattr(os, name)

        def mkdir(self, *args):
            raise exc

    monkeypatch.setattr(fm, "os", InterruptedOs())
    try:
        browser.screen.makedirReturn("new")
    finally:
        assert os.listdir(browser.left) == []


@pytest.mark.parametrize("step", [edited_line, saved_file, opened_picture, new_folder],
                         ids=lambda step: step.__name__)
@pytest.mark.parametrize("exc", [KeyboardInterrupt, SystemExit])
def test_an_interrupt_or_exit_inside_a_reported_step_reaches_the_caller(host, fm, browser, tmp_path, monkeypatch,
                                                                          step, exc):
    with pytest.raises(exc):
        step(host, fm, browser, tmp_path, monkeypatch, exc())
