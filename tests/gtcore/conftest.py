"""Fixtures of the translator's tests (the host stand-in and the built modules are on sys.path
through the shared harness)."""
import importlib
import importlib.util
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent

# The loopback HTTP server shared with the seeker's tests.
_spec = importlib.util.spec_from_file_location("loopback_http", HERE.parent / "service" / "loopback_http.py")
loopback_http = sys.modules.setdefault("loopback_http", importlib.util.module_from_spec(_spec))
if not hasattr(loopback_http, "LoopbackServer"):
    _spec.loader.exec_module(loopback_http)


@pytest.fixture
def server():
    s = loopback_http.LoopbackServer()
    yield s
    s.close()


@pytest.fixture
def silent():
    s = loopback_http.SilentServer()
    yield s
    s.close()


@pytest.fixture
def core(server):
    """gt.core pointed at the loopback server; module values and the time-out setting are put
    back after each test."""
    mod = importlib.import_module("Plugins.Extensions.DovrikZEL.gt.core")
    from Components.config import config
    saved = dict(mod.__dict__)
    section = config.plugins.dovrikzel
    saved_setting = section.SmallTimeout
    mod.base_link = server.url("/m?tl={}&sl={}&q={}")
    yield mod
    mod.__dict__.clear()
    mod.__dict__.update(saved)
    section.SmallTimeout = saved_setting
    saved_setting.value = saved_setting.default
