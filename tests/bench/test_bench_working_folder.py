"""The benchmark's working folder build-bench/ of the checkout: made for a run and removed at its
end when the run made it, left as it was found otherwise (a folder of the owner's, or a link)."""
import os
import shutil
import subprocess

import pytest

from support.children import child_env
from support.modules import PYTHON, REPO


def checkout_copy(tmp_path):
    """A checkout of its own: a copy of bench/, the suite's support through a link."""
    checkout = tmp_path / "checkout"
    checkout.mkdir()
    shutil.copytree(REPO / "bench", checkout / "bench", ignore=shutil.ignore_patterns("__pycache__"))
    (checkout / "tests").symlink_to(REPO / "tests")
    return checkout


def run_bench(checkout):
    # A run that fails at its first measured program, for want of modules, once its folder and
    # inputs are made: quick, also where every program is emulated, and the folder goes all the same.
    env = child_env({"ZEL_MODULE_ROOT": checkout / "no-modules"})
    proc = subprocess.run([PYTHON, str(checkout / "bench" / "run.py"), "--small", "--jobs", "1"],
                          env=env, cwd=checkout, capture_output=True, text=True, timeout=120)
    assert proc.returncode == 1 and "built module Plugins.SystemPlugins.FileManagerZEL.main not found" in proc.stderr, \
        proc.stdout + proc.stderr


@pytest.mark.parametrize("before", ["nothing", "empty folder", "link to a folder"])
def test_the_run_removes_only_the_folder_it_made(tmp_path, before):
    checkout = checkout_copy(tmp_path)
    scratch = checkout / "build-bench"
    elsewhere = tmp_path / "elsewhere"
    if before == "empty folder":
        scratch.mkdir()
    elif before == "link to a folder":
        elsewhere.mkdir()
        scratch.symlink_to(elsewhere)

    run_bench(checkout)

    if before == "nothing":
        assert not os.path.lexists(scratch)
    elif before == "empty folder":
        assert scratch.is_dir() and not scratch.is_symlink() and os.listdir(scratch) == []
    else:
        assert scratch.is_symlink() and os.readlink(scratch) == str(elsewhere)
        assert os.listdir(elsewhere) == []
