"""tools/receiver/check-box, the owner's check of a receiver: run with a receiver's Python tree
(here the stand-in's with the built modules in it), it says per module what is there and what is
missing, with the reason an import failed, and fails where a module would not work."""
import importlib.machinery
import shutil
import subprocess

import pytest

from support.modules import MODULE_ROOT, PYTHON, REPO, STANDIN_PATH

CHECK_BOX = REPO / "tools" / "receiver" / "check-box"


def line(status, text):
    return "  %-10s %s" % (status, text)


@pytest.fixture
def box_tree(tmp_path):
    """A receiver's tree: the stand-in's plug-ins and image modules, our four modules installed
    into it, and the movie plug-in's own plugin.py that its package brings."""
    tree = tmp_path / "python"
    shutil.copytree(STANDIN_PATH, tree, ignore=shutil.ignore_patterns("__pycache__"))
    shutil.copytree(MODULE_ROOT / "Plugins", tree / "Plugins", dirs_exist_ok=True)
    (tree / "Plugins/Extensions/IMDbZEL/plugin.py").write_text("# the package's own module\n")
    return tree


def check(tree, *python_options, how="file"):
    """The check as the README runs it: the script file, or its text on standard input."""
    if how == "file":
        command, text = [PYTHON, *python_options, str(CHECK_BOX), str(tree)], None
    else:
        command, text = [PYTHON, *python_options, "-", str(tree)], CHECK_BOX.read_text()
    return subprocess.run(command, input=text, capture_output=True, text=True, timeout=120, cwd=tree)


@pytest.mark.parametrize("how", ["file", "stdin"])
def test_a_complete_box_passes_for_every_module(box_tree, how):
    proc = check(box_tree, how=how)
    out = proc.stdout.splitlines()
    assert proc.returncode == 0, proc.stdout + proc.stderr
    assert out[0].endswith(": ok, loads .abi3.so modules")
    for name in ("main", "plugin", "service", "gt.core"):
        assert "  => %s imports" % name in out
    assert line("ok", "15 of the plug-in's files") in out          # main: 11 modules, 4 layouts
    assert line("ok", "11 of the plug-in's files") in out          # plugin: 5 modules, 6 layouts
    assert not [l for l in out if "MISSING" in l or "IN THE WAY" in l or "not installed" in l], proc.stdout
    assert out[-1] == "4 of the 4 modules can work here: main, plugin, service, gt.core"


def test_a_python_without_the_packages_names_each_missing_one_with_its_reason(box_tree):
    (box_tree / "boxbranding.py").unlink()
    shutil.rmtree(box_tree / "Plugins/Extensions/SubtitleFramework/seekers/ZELseeker")
    # -S: no site packages, so no requests, PIL or chardet (under the stand-in's cchardet).
    proc = check(box_tree, "-S")
    out = proc.stdout.splitlines()
    assert proc.returncode == 1, proc.stdout + proc.stderr
    for missing in ("requests: ModuleNotFoundError: No module named 'requests'",
                    "PIL (Pillow): ModuleNotFoundError: No module named 'PIL'",
                    "cchardet: ModuleNotFoundError: No module named 'chardet'",
                    "boxbranding (the image's): ModuleNotFoundError: No module named 'boxbranding'"):
        assert line("MISSING", missing) in out, proc.stdout
    assert line("ok", "future") in out and line("ok", "past (of future)") in out
    assert "  => main does not work here: requests, PIL, cchardet, boxbranding" in out
    assert "  => gt.core does not work here: requests" in out
    assert out[out.index("service (%s):" % (box_tree / "Plugins/Extensions/SubtitleFramework/seekers/ZELseeker")) + 1:][:3] == [
        line("MISSING", "requests: ModuleNotFoundError: No module named 'requests'"),
        line("MISSING", "the plug-in's folder: install the plug-in's own package first"),
        "  => service does not work here: requests, its plug-in"]
    assert out[-1] == "0 of the 4 modules can work here"


def test_missing_plug_in_files_a_file_in_the_way_and_a_boxbranding_without_functions(box_tree):
    fm = box_tree / "Plugins/SystemPlugins/FileManagerZEL"
    (fm / "ticker.py").unlink()
    (fm / "mp/mp.py").unlink()
    (box_tree / "Plugins/SystemPlugins/NetworkBrowser/MountEdit.py").unlink()
    (box_tree / "Plugins/Extensions/IMDbZEL/plugin.py").unlink()
    gt = box_tree / "Plugins/Extensions/DovrikZEL/gt"
    in_the_way = gt / ("core" + importlib.machinery.EXTENSION_SUFFIXES[0])
    in_the_way.write_bytes(b"")
    # An emulation whose functions are methods of an instance, not of the module.
    (box_tree / "boxbranding.py").write_text(
        "class boxbranding:\n    def getImageVersion(self):\n        return '7.0'\nboxbranding = boxbranding()\n")

    proc = check(box_tree)
    out = proc.stdout.splitlines()
    assert proc.returncode == 1, proc.stdout + proc.stderr
    assert line("MISSING", "the plug-in's ticker") in out
    assert line("MISSING", "Plugins.SystemPlugins.NetworkBrowser.MountEdit (the network browser plug-in)") in out
    assert line("absent", "when used: mp/mp") in out
    assert line("absent", "when used: boxbranding.getImageVersion() (for the rclone remotes file)") in out
    assert any(l.startswith(line("MISSING", "the plug-in's own plugin.py or plugin.pyc: keep it beside plugin.abi3.so"))
               for l in out), proc.stdout
    assert line("IN THE WAY", "%s is loaded in place of core.abi3.so: remove it" % in_the_way) in out
    assert "  => main does not work here: Plugins.SystemPlugins.NetworkBrowser.MountEdit, ticker" in out
    assert "  => plugin does not work here: plugin.py" in out
    assert out[-1] == "1 of the 4 modules can work here: service"


@pytest.mark.parametrize("args, status, said", [
    (["a", "b"], 2, "usage: check-box [TREE]"),
    (["--tree"], 2, "usage: check-box [TREE]"),
    (["/nonexistent/tree"], 2, "check-box: /nonexistent/tree is not a folder"),
])
def test_bad_arguments_are_one_line(args, status, said):
    proc = subprocess.run([PYTHON, str(CHECK_BOX), *args], capture_output=True, text=True, timeout=60)
    assert proc.returncode == status and proc.stderr.startswith(said) and proc.stdout == ""
