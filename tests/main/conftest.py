"""Fixtures of the file-manager tests (support.file_manager drives the screen).

- main: the file-manager module.
- screen: ZELmain opened on two empty folders under tmp_path ("left" and "right").
- fm: the same as an FM driver, with the remotes file under tmp_path; the module's remotes
  file, the remotes it read and the background jobs' module (ticker) are restored afterwards.
- ticker: the background jobs' module; its delay and busy flag are restored afterwards.
- hostile: file names that must reach every program as one unchanged argument."""
import pytest

from support.file_manager import forget_remotes, main_module, open_fm, open_screen
from support.files import HOSTILE


@pytest.fixture
def main():
    """The file-manager module."""
    return main_module()


@pytest.fixture
def screen(host, tmp_path, main):
    """ZELmain opened on two empty folders under tmp_path ("left" and "right")."""
    (tmp_path / "left").mkdir()
    (tmp_path / "right").mkdir()
    return open_screen(host, str(tmp_path / "left") + "/", str(tmp_path / "right") + "/")


@pytest.fixture
def ticker():
    from Plugins.SystemPlugins.FileManagerZEL import ticker
    saved = ticker.DELAY
    yield ticker
    ticker.DELAY = saved
    ticker.isWorking = False


@pytest.fixture
def fm(host, tmp_path, ticker):
    from Plugins.SystemPlugins.FileManagerZEL import main
    left = tmp_path / "left"
    right = tmp_path / "right"
    left.mkdir()
    right.mkdir()
    saved = main._RCLONE_CONFIG
    f = open_fm(host, left, right, tmp_path / "etc-rclone" / "rclone.conf")
    yield f
    main._RCLONE_CONFIG = saved
    forget_remotes()


@pytest.fixture
def hostile():
    return list(HOSTILE)
