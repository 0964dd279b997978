"""The file manager screen opened on two real temporary folders, and helpers that drive its
menu, pop-up list and message box the way the user does (menu key, cursor, OK)."""
import sys
import pathlib

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from drive import FM, open_fm  # noqa: E402

# Names that must reach every program as one unchanged argument.
HOSTILE = [
    "with blank.txt",
    "it's quoted \"twice\".txt",
    "$(touch PWNED).txt",
    "semi;colon && echo PWNED.txt",
    "-rf leading dash.txt",
    "čćžšđ ünïcödé.txt",
]


@pytest.fixture
def fm(host, tmp_path):
    from Plugins.SystemPlugins.FileManagerZEL import main, ticker
    left = tmp_path / "left"
    right = tmp_path / "right"
    left.mkdir()
    right.mkdir()
    saved = main._RCLONE_CONFIG
    f = open_fm(host, left, right, tmp_path / "etc-rclone" / "rclone.conf")
    yield f
    main._RCLONE_CONFIG = saved
    # The shared reader remembers every remote it read: forget them between tests.
    for s in main.config_INI.sections():
        main.config_INI.remove_section(s)
    ticker.isWorking = False


@pytest.fixture
def hostile():
    return list(HOSTILE)
