"""Fixtures of the seeker's tests (the host stand-in and the built modules are on sys.path
through the shared harness)."""
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
if str(HERE) not in sys.path:
    sys.path.insert(0, str(HERE))

from loopback_http import LoopbackServer, SilentServer  # noqa: E402

SEEKER_PACKAGE = "Plugins.Extensions.SubtitleFramework.seekers.ZELseeker"


@pytest.fixture
def server():
    s = LoopbackServer()
    yield s
    s.close()


@pytest.fixture
def silent():
    s = SilentServer()
    yield s
    s.close()


@pytest.fixture
def seeker():
    """The seeker module; its module values are put back after each test."""
    import importlib
    mod = importlib.import_module(SEEKER_PACKAGE + ".service")
    saved = dict(mod.__dict__)
    yield mod
    mod.__dict__.clear()
    mod.__dict__.update(saved)


@pytest.fixture
def util(server):
    """The framework's server client, pointed at the loopback server."""
    import importlib
    mod = importlib.import_module(SEEKER_PACKAGE + ".util")
    saved = mod.SEARCH_URL
    mod.SEARCH_URL = server.url("/search")
    yield mod
    mod.SEARCH_URL = saved
