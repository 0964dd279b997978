"""Fixtures of the viewer tests: the file-manager module, its two-pane screen on real folders,
the makers' player package present or absent, and runs in a private mount namespace with a
read-only or a tiny full file system."""
import sys
import textwrap

import pytest

from support.children import run_in_namespace
from support.file_manager import FM, main_module, open_screen, settings
from support.modules import REPO

OPTIONAL_TOOLS = REPO / "standin" / "optional" / "Tools"


@pytest.fixture
def fm(host):
    """The file-manager module."""
    return main_module()


@pytest.fixture
def fmconfig(host):
    """Its settings section."""
    return settings()


@pytest.fixture
def player_package():
    """The makers' player package is installed for this test: Tools.ZELplayer imports."""
    import Tools
    path = str(OPTIONAL_TOOLS)
    Tools.__path__.append(path)
    from Tools.ZELplayer import zelplayer
    zelplayer.ZELplayer.opened.clear()
    yield zelplayer.ZELplayer
    Tools.__path__.remove(path)
    for name in [n for n in sys.modules if n == "Tools.ZELplayer" or n.startswith("Tools.ZELplayer.")]:
        del sys.modules[name]


@pytest.fixture
def no_player_package():
    """The makers' player package is not installed."""
    import Tools
    assert str(OPTIONAL_TOOLS) not in Tools.__path__
    for name in [n for n in sys.modules if n == "Tools.ZELplayer" or n.startswith("Tools.ZELplayer.")]:
        del sys.modules[name]


@pytest.fixture
def browser(host, fm, tmp_path):
    """The file manager's screen (an FM driver) with its panes on two empty folders."""
    left, right = tmp_path / "left", tmp_path / "right"
    left.mkdir()
    right.mkdir()
    screen = open_screen(host, str(left) + "/", str(right) + "/", truncate=None)
    return FM(host, fm, screen, left, right)


@pytest.fixture
def run_mounted(tmp_path):
    """run_mounted(setup_shell, code) -> CompletedProcess: runs `setup_shell` (mounts, as root)
    and then the Python `code` in a private mount namespace, with the stand-in and the built
    modules on the path. The code's last line of output is the test's answer."""
    def run(setup_shell, code, timeout=120):
        work = tmp_path / "mounted"
        work.mkdir(exist_ok=True)
        return run_in_namespace(work, [textwrap.dedent(setup_shell)], textwrap.dedent(code), timeout=timeout)

    return run
