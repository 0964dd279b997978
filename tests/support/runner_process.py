"""The command-line runner (standin/run.py) as a process of its own, as a person starts it.

- RUN: the command that starts it with Debian's Python.
- env_for(tmp_path): its environment: the built modules, a temporary folder and settings file
  of the test's own, and the web kept on loopback."""
import os

from support.modules import MODULE_ROOT, PYTHON, REPO

RUN = [PYTHON, str(REPO / "standin" / "run.py")]


def env_for(tmp_path):
    env = dict(os.environ, ZEL_MODULE_ROOT=str(MODULE_ROOT), TMPDIR=str(tmp_path),
               STANDIN_SETTINGS=str(tmp_path / "settings"))
    # The modules' real web addresses go to a closed loopback port, never to the internet; only
    # the sample server of --demo-web, on loopback, is reached directly.
    for name in ("HTTP_PROXY", "HTTPS_PROXY", "http_proxy", "https_proxy"):
        env[name] = "http://127.0.0.1:9"
    env["NO_PROXY"] = env["no_proxy"] = "127.0.0.1,localhost"
    return env
