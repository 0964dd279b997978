"""How the suite and the stand-in behave on another machine: without private mount namespaces
the tests that need one are skipped with the reason, and nothing is left in the temporary folder."""
import os
import re
import subprocess
import textwrap

import pytest

from support.children import child_env
from support.modules import PYTHON, REPO, TESTS

# Two tests through the suite's own fixtures: one needs a private mount namespace, one does not.
TINY_SUITE = textwrap.dedent('''
    def test_in_a_namespace(run_isolated):
        run_isolated("print('inside')")
        raise AssertionError("ran although no namespace can be made")

    def test_without_one(run_fresh):
        assert run_fresh("print('plain')").stdout == "plain\\n"
''')


def run_pytest(args, temp, env=None, cwd=REPO):
    """pytest in a fresh interpreter whose temporary folder is `temp`."""
    e = child_env({"TMPDIR": temp, **(env or {})})
    e.pop("STANDIN_SETTINGS", None)     # the child's conftest makes its own
    return subprocess.run([PYTHON, "-m", "pytest", "-q", "-rs", "-p", "no:cacheprovider", *args],
                          env=e, cwd=cwd, capture_output=True, text=True, timeout=300)


def empty_temp(tmp_path):
    temp = tmp_path / "temp"
    temp.mkdir()
    return temp


@pytest.mark.parametrize("unshare, said", [
    ("false", "(false --mount: exit status 1)"),
    ("/nonexistent/unshare", "(/nonexistent/unshare: [Errno 2] No such file or directory: '/nonexistent/unshare')"),
])
def test_without_mount_namespaces_those_tests_skip_and_the_others_run(tmp_path, unshare, said):
    suite = tmp_path / "suite"
    suite.mkdir()
    (suite / "test_tiny.py").write_text(TINY_SUITE)
    temp = empty_temp(tmp_path)
    # The suite's conftest as a plug-in gives the tiny suite the fixtures.
    proc = run_pytest(["-p", "conftest", str(suite)], temp, env={"ZEL_TEST_UNSHARE": unshare}, cwd=suite)
    out = proc.stdout + proc.stderr
    assert proc.returncode == 0, out
    assert "1 passed, 1 skipped" in out
    assert re.search(r"SKIPPED \[1\] \S+: no private mount namespace can be made here %s\n" % re.escape(said), out), out
    assert os.listdir(temp) == []


def test_a_run_of_the_suite_leaves_the_temporary_folder_as_it_found_it(tmp_path):
    # Files of the stand-in's settings in this process and in children, child interpreters that
    # make temporary folders and leave them (a copied layout tree), isolated runs, the modules.
    temp = empty_temp(tmp_path)
    proc = run_pytest([str(TESTS / "standin" / "test_host_parts.py"), str(TESTS / "main" / "test_module_setup.py")], temp)
    assert proc.returncode == 0, proc.stdout + proc.stderr
    assert " passed" in proc.stdout and "skipped" not in proc.stdout
    assert os.listdir(temp) == []


def test_the_stand_in_keeps_its_settings_in_a_private_folder_it_removes(tmp_path):
    temp = empty_temp(tmp_path)
    code = textwrap.dedent('''
        import os, standin
        from Components.config import config, ConfigSubsection, ConfigText
        config.plugins.probe = ConfigSubsection()
        config.plugins.probe.name = ConfigText(default="a")
        config.plugins.probe.name.value = "b"
        config.plugins.probe.name.save()
        standin.write_settings()
        path = standin.settings_file()
        print(path, oct(os.stat(os.path.dirname(path)).st_mode & 0o777), open(path).read().strip())
        if os.fork() == 0:      # a forked child that ends normally leaves the folder to its maker
            raise SystemExit(0)
        os.wait()
        print(os.path.exists(path))
    ''')
    e = child_env({"TMPDIR": temp})
    e.pop("STANDIN_SETTINGS", None)
    proc = subprocess.run([PYTHON, "-c", code], env=e, capture_output=True, text=True, timeout=60)
    assert proc.returncode == 0, proc.stderr
    first, second = proc.stdout.splitlines()
    path, mode, saved = first.split(" ", 2)
    assert os.path.dirname(os.path.dirname(path)) == str(temp)
    assert (mode, saved, second) == ("0o700", "config.plugins.probe.name=b", "True")
    assert os.listdir(temp) == []
