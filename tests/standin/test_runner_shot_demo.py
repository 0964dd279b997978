"""The runner's `shot FILE` command and its --demo-web option, as a person runs them."""
import os
import subprocess

from PIL import Image

from support.files import movie_pictures_folder_cleared
from support.modules import MODULE_ROOT, PYTHON, REPO


def run(tmp_path, *argv, input=None):
    env = dict(os.environ, STANDIN_SETTINGS=str(tmp_path / "settings"), TMPDIR=str(tmp_path / "temp"))
    os.makedirs(env["TMPDIR"], exist_ok=True)
    with movie_pictures_folder_cleared():
        return subprocess.run([PYTHON, str(REPO / "standin" / "run.py"), "--module-root", str(MODULE_ROOT), *argv],
                              input=input, capture_output=True, text=True, timeout=60, env=env, cwd=tmp_path)


def test_demo_search_and_its_shot(tmp_path):
    proc = run(tmp_path, "--demo-web", "--screen", "Plugins.Extensions.IMDbZEL.plugin:ZELimdbConfirmMovie",
               "--arg", "search=Harbour", "shot results.png")
    assert proc.returncode == 0, proc.stderr
    assert "Found: 1" in proc.stdout and "Harbour of Paper Boats" in proc.stdout
    assert "-- shot results.png" in proc.stdout
    with Image.open(tmp_path / "results.png") as shot:
        assert shot.size == (1920, 1080)
        # The result list (40,90 below the centred 1400 x 900 window): its selected first row.
        assert len(shot.convert("RGB").crop((260 + 40, 90 + 90, 260 + 1360, 90 + 140)).getcolors(1 << 20)) > 2


def test_shot_from_standard_input(tmp_path):
    (tmp_path / "left").mkdir()
    (tmp_path / "right").mkdir()
    # A line of its own, the file name with its blank as given; without a name, a new picture
    # in the temporary folder, whose path is printed.
    proc = run(tmp_path, "--left", str(tmp_path / "left"), "--right", str(tmp_path / "right"),
               input="shot %s\nshot\nquit\n" % (tmp_path / "fm one.png"))
    assert proc.returncode == 0, proc.stderr
    assert os.path.getsize(tmp_path / "fm one.png") > 0
    [unnamed] = os.listdir(tmp_path / "temp")
    assert unnamed.startswith("shot-") and unnamed.endswith(".png")
    assert "-- shot %s\n" % (tmp_path / "temp" / unnamed) in proc.stdout
    with Image.open(tmp_path / "temp" / unnamed) as shot:
        assert shot.size == (1920, 1080)
