"""Start settings: the pane folders checked against a faked mount table, the fallbacks of
missing settings and the cloud mount at start. Fixed paths are faked in a private mount
namespace (/proc/mounts, /media/..., /home/root, /usr/bin/rclone, the remotes file)."""
import json
import textwrap

import pytest

from support.file_manager import PKG, main_module, open_screen, removed_setting

RUNNER = textwrap.dedent("""
    import json, sys
    import standin
    session = standin.reset()
    import {pkg}.main as m
    import {pkg}.mount as mount
    from Components.config import config
    s = config.plugins.filemanagerzel
    out = {{}}
    scr = session.open(m.ZELmain)
    standin.run_pending()
    out["mount_calls_at_open"] = len(mount.calls)
    for name, left, right in {cases!r}:
        s.LeftPath.value = left
        s.RightPath.value = right
        scr.dajConfig()
        out[name] = [scr._LEFT_PATH, scr._RIGHT_PATH]
    out["probes"] = {{repr(p): scr.is_mounted_safe(p) for p in {probes!r}}}
    out["mount_calls"] = len(mount.calls)
    {extra}
    print("RESULT=" + json.dumps(out))
""")


def run_cases(run_isolated, binds, cases, probes=(), extra=""):
    proc = run_isolated(RUNNER.format(pkg=PKG, cases=cases, probes=list(probes), extra=extra), binds=binds)
    assert proc.returncode == 0, proc.stdout + proc.stderr
    line = [l for l in proc.stdout.splitlines() if l.startswith("RESULT=")][0]
    return json.loads(line[len("RESULT="):]), proc.stdout


@pytest.fixture
def places(tmp_path, tree):
    tree(tmp_path, {"hdd/films/": None, "hdd2/x/": None, "home/": None, "usb/films/": None})
    mounts = tmp_path / "mounts"

    def write(*mount_points):
        lines = ["/dev/root / ext4 rw 0 0", "", "garbage"]
        lines += ["/dev/sd%d %s ext4 rw,relatime 0 0" % (i, mp) for i, mp in enumerate(mount_points)]
        mounts.write_text("\n".join(lines) + "\n")
        return str(mounts)

    binds = {"/media/hdd": str(tmp_path / "hdd"), "/media/hdd2": str(tmp_path / "hdd2"),
             "/media/usb": str(tmp_path / "usb"), "/home/root": str(tmp_path / "home")}
    return binds, write


def test_start_folders_against_the_mount_table(run_isolated, places):
    binds, write = places
    binds = dict(binds, **{"/proc/mounts": write("/media/hdd"), "/usr/bin/rclone": None})
    cases = [
        ("unmounted", "/media/usb/films/", "/home/root/"),
        ("mounted", "/media/hdd/films/", "/media/hdd/"),
        ("shared_beginning", "/media/hdd2/x/", "/media/hdd"),
        ("missing_folder", "/media/hdd/gone/", "/home/root/gone/"),
        ("none", None, None),
        ("outside_areas", "/mnt", "/home/root/"),
    ]
    out, _ = run_cases(run_isolated, binds, cases)
    assert out["unmounted"] == [None, "/home/root/"]
    assert out["mounted"] == ["/media/hdd/films/", "/media/hdd/"]
    # /media/hdd is mounted, so /media/hdd2 is not, whatever their texts share.
    assert out["shared_beginning"] == [None, "/media/hdd"]
    assert out["missing_folder"] == [None, None]
    assert out["none"] == [None, None]
    assert out["outside_areas"] == ["/mnt", "/home/root/"]
    assert out["mount_calls_at_open"] == 0 and out["mount_calls"] == 0   # no /usr/bin/rclone


def test_is_mounted_safe_table(run_isolated, places):
    binds, write = places
    binds = dict(binds, **{"/proc/mounts": write("/media/hdd", "/media/a\\040b")})
    probes = ["", None, "None", "/", "/media/hdd", "/media/hdd/", "/media/hdd/x", "/media/hdd2", "/media/hd",
              "/media/hdd2/x/", "/media/a\\040b/c", "/media/a b/c", 7]
    out, _ = run_cases(run_isolated, binds, [], probes)
    assert out["probes"] == {
        "''": False, "None": False, "'None'": False, "'/'": True, "'/media/hdd'": True, "'/media/hdd/'": True,
        "'/media/hdd/x'": True, "'/media/hdd2'": False, "'/media/hd'": False, "'/media/hdd2/x/'": False,
        "'/media/a\\\\040b/c'": True, "'/media/a b/c'": False, "7": False}


def test_only_the_other_mount_point_mounted(run_isolated, places):
    binds, write = places
    binds = dict(binds, **{"/proc/mounts": write("/media/hdd2")})
    out, _ = run_cases(run_isolated, binds, [("c", "/media/hdd/films/", "/media/hdd2/x/")])
    assert out["c"] == [None, "/media/hdd2/x/"]


def test_unreadable_mount_table(run_isolated, places):
    binds, _ = places
    binds = dict(binds, **{"/proc/mounts": None})
    out, _ = run_cases(run_isolated, binds, [("c", "/media/hdd/films/", "/home/root/")], ["/media/hdd", "/"])
    assert out["c"] == [None, "/home/root/"]
    assert out["probes"] == {"'/media/hdd'": False, "'/'": True}


def test_missing_settings_fall_back(run_isolated, places):
    binds, write = places
    binds = dict(binds, **{"/proc/mounts": write()})
    extra = textwrap.dedent("""
        for n in ("LeftPath", "RightPath", "truncatePath"):
            delattr(s, n)
        scr.dajConfig()
        out["fallback"] = [scr._LEFT_PATH, scr._RIGHT_PATH, scr._TRUNCATE_PATH]
        del config.plugins.filemanagerzel
        scr2 = session.open(m.ZELmain)
        standin.run_pending()
        out["no_section"] = [scr2._LEFT_PATH, scr2._RIGHT_PATH, scr2._TRUNCATE_PATH,
                             scr2["leftPath"].getText()]
    """)
    out, _ = run_cases(run_isolated, binds, [], extra=extra)
    assert out["fallback"] == ["/home/root/", "/home/root/", False]
    assert out["no_section"] == ["/home/root/", "/home/root/", False, "/home/root/"]


def test_missing_home_falls_back_to_the_device_list(host):
    main_module()
    with removed_setting("LeftPath"), removed_setting("RightPath"):
        scr = host.open(main_module().ZELmain)
    import os
    expected = "/home/root/" if os.path.isdir("/home/root/") else None
    assert scr._LEFT_PATH == expected and scr._RIGHT_PATH == expected
    assert scr["list_left"].getCurrentDirectory() == expected


def test_truncate_setting_is_read(host, tmp_path):
    scr = open_screen(host, str(tmp_path) + "/", None, truncate=True)
    assert scr._TRUNCATE_PATH is True


def test_cloud_mount_at_start(run_isolated, places, tmp_path):
    binds, write = places
    rclone = tmp_path / "rclone"
    rclone.write_text("#!/bin/sh\n")
    remotes = tmp_path / "rclone.conf"
    remotes.write_text("[drive]\ntype = drive\n")
    binds = dict(binds, **{"/proc/mounts": write(), "/usr/bin/rclone": str(rclone),
                           "/etc/rclone/rclone.conf": str(remotes)})
    extra = textwrap.dedent("""
        mount.fail = RuntimeError("remote unreachable")
        scr2 = session.open(m.ZELmain)
        standin.run_pending()
        out["opened_despite_failure"] = session.current_dialog is scr2 and scr2.ACTIVE_LIST is scr2["list_left"]
    """)
    out, stdout = run_cases(run_isolated, binds, [("c", "/home/root/", None)], extra=extra)
    assert out["mount_calls_at_open"] == 1 and out["mount_calls"] == 2
    assert out["opened_despite_failure"] is True
    assert "FileManagerZEL - cloud mount failed: remote unreachable" in stdout.splitlines()


def test_no_remotes_file_no_mount(run_isolated, places, tmp_path):
    binds, write = places
    rclone = tmp_path / "rclone"
    rclone.write_text("#!/bin/sh\n")
    binds = dict(binds, **{"/proc/mounts": write(), "/usr/bin/rclone": str(rclone), "/etc/rclone/rclone.conf": None})
    out, _ = run_cases(run_isolated, binds, [("c", "/home/root/", None)])
    assert out["mount_calls"] == 0


def test_config_opens_the_settings_screen(host, tmp_path):
    scr = open_screen(host, str(tmp_path) + "/", None)
    m = main_module()
    scr.config()
    host.run_pending()
    assert type(host.current) is m.ZELconfig
