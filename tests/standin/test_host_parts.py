"""Service references, the console, the settings file and the isolation helpers."""
import os
import textwrap

import pytest

import standin
from enigma import eServiceReference, eConsoleAppContainer


@pytest.mark.parametrize("make, text", [
    (lambda: eServiceReference(4097, 0, "/media/hdd/a:b%.ts"), "4097:0:0:0:0:0:0:0:0:0:/media/hdd/a%3ab%25.ts"),
    (lambda: eServiceReference(1, 0, ""), "1:0:0:0:0:0:0:0:0:0:"),
    (lambda: eServiceReference("1:0:19:283D:3FB:1:C00000:0:0:0:"), "1:0:19:283D:3FB:1:C00000:0:0:0:"),
])
def test_reference_string_form(make, text):
    assert make().toString() == text


def test_reference_name_and_parsing():
    ref = eServiceReference(4097, 0, "http://h/x.ts")
    ref.setName("N")
    assert ref.toString() == "4097:0:0:0:0:0:0:0:0:0:http%3a//h/x.ts:N"
    back = eServiceReference(ref.toString())
    assert (back.type, back.getPath(), back.getName()) == (4097, "http://h/x.ts", "N")
    assert back == ref and hash(back) == hash(ref)
    # an unescaped address: a space separates the name
    raw = eServiceReference("4097:0:1:0:0:0:0:0:0:0:http://h/y.ts My film")
    assert (raw.getPath(), raw.getName(), raw.getData(0)) == ("http://h/y.ts", "My film", 1)
    bare = eServiceReference("http://h/z.m3u8")
    assert (bare.type, bare.getPath(), bare.getName()) == (4097, "http://h/z.m3u8", "http://h/z.m3u8")
    split = eServiceReference("1:0:1:0:0:0:0:0:0:0::Name\u2022Provider")
    assert (split.getName(), split.getProvider()) == ("Name", "Provider")
    assert not eServiceReference().valid() and not eServiceReference("garbage").valid()
    with_flags = eServiceReference(4097, 7, "/x")
    assert with_flags == eServiceReference(4097, 0, "/x")   # flags are not compared


def test_console_container_runs_the_shell(host):
    got = {"out": b"", "err": b"", "rc": None}
    c = eConsoleAppContainer()
    c.stdoutAvail.append(lambda d: got.__setitem__("out", got["out"] + d))
    c.stderrAvail.append(lambda d: got.__setitem__("err", got["err"] + d))
    c.appClosed.append(lambda rc: got.__setitem__("rc", rc))
    assert c.execute("echo hello; echo oops >&2; exit 3") == 0
    assert c.execute("true") == -1   # already running
    host.run_until(lambda: got["rc"] is not None)
    assert (got["out"], got["err"], got["rc"]) == (b"hello\n", b"oops\n", 3)
    with pytest.raises(TypeError):
        c.execute(b"echo")


def test_console_screen_runs_commands_in_order_then_calls_back(host, tmp_path):
    from Screens.Console import Console
    from Screens.Screen import Screen
    done = []
    base = host.open(Screen)
    marker = tmp_path / "m"
    con = host.session.open(Console, "Run", ["echo one", "echo two > %s; echo two" % marker],
                            finishedCallback=lambda: done.append(marker.exists()), closeOnSuccess=True)
    host.run_until(lambda: host.current is base, timeout=10)
    assert done == [True]
    # failing command: the console stays open with its output
    con = host.session.open(Console, "Run", ["echo bad; exit 1"], closeOnSuccess=True)
    host.run_until(lambda: con.finished, timeout=10)
    assert host.current is con and "bad" in con["text"].getText() and con.errorOcurred
    host.press("ok")
    host.run_pending()
    assert host.current is base


def test_settings_survive_a_restart(run_fresh, tmp_path):
    settings = tmp_path / "settings"
    write = textwrap.dedent("""
        import standin
        from Components.config import config, configfile
        import Plugins.SystemPlugins.FileManagerZEL.settings
        fm = config.plugins.filemanagerzel
        fm.LeftPath.setValue("/media/hdd/")
        fm.LeftPath.save()
        fm.RightPath.setValue(None)
        fm.RightPath.save()
        configfile.save()
        print(open(configfile.CONFIG_FILE).read())
    """)
    r = run_fresh(write, env={"STANDIN_SETTINGS": settings})
    assert r.returncode == 0, r.stderr
    assert "config.plugins.filemanagerzel.LeftPath=/media/hdd/\n" in r.stdout
    read = textwrap.dedent("""
        import standin
        from Components.config import config
        import Plugins.SystemPlugins.FileManagerZEL.settings
        fm = config.plugins.filemanagerzel
        print(repr(fm.LeftPath.getValue()), repr(fm.RightPath.value), fm.truncatePath.value)
        try:
            config.plugins.filemanagerzel.nosuch
        except AttributeError:
            print("missing raises")
    """)
    r = run_fresh(read, env={"STANDIN_SETTINGS": settings})
    assert r.returncode == 0, r.stderr
    # a saved None comes back as the text "None" (what the host writes for an empty folder)
    assert "'/media/hdd/' 'None' True" in r.stdout and "missing raises" in r.stdout


def test_desktop_width_is_chosen_before_import(run_fresh):
    r = run_fresh("import enigma; print(enigma.getDesktop(0).size().width())", env={"STANDIN_DESKTOP_WIDTH": 1280})
    assert r.stdout.strip() == "1280"


def test_isolated_run_fakes_fixed_paths(run_isolated, tmp_path):
    mounts = tmp_path / "mounts"
    mounts.write_text("/dev/sda1 /media/hdd ext4 rw 0 0\n")
    rclone = tmp_path / "rclone"
    rclone.write_text("#!/bin/sh\necho fake\n")
    cfg = tmp_path / "enigma2"
    cfg.mkdir()
    code = textwrap.dedent("""
        import os, subprocess
        print(open("/proc/mounts").read().split()[1])
        print(open("/usr/bin/rclone").read().splitlines()[1])
        print(os.path.isdir("/etc/enigma2"), os.path.lexists("/usr/bin/fusermount3"))
        open("/etc/enigma2/x", "w").write("y")
    """)
    r = run_isolated(code, binds={"/proc/mounts": mounts, "/usr/bin/rclone": rclone,
                                  "/etc/enigma2": cfg, "/usr/bin/fusermount3": None})
    assert r.returncode == 0, r.stderr
    assert r.stdout.split("\n")[:3] == ["/media/hdd", "echo fake", "True False"]
    assert (cfg / "x").read_text() == "y"
    assert not os.path.exists("/usr/bin/rclone") or open("/usr/bin/rclone", "rb").read() != rclone.read_bytes()


def test_movie_player_plays_and_gives_back_the_last_service(host):
    from Screens.InfoBar import MoviePlayer
    from Screens.Screen import Screen
    host.open(Screen)
    tv = eServiceReference("1:0:19:283D:3FB:1:C00000:0:0:0:")
    host.nav.playService(tv)
    film = eServiceReference(4097, 0, "/media/hdd/a.ts")
    eofs = []

    class Player(MoviePlayer):
        def doEofInternal(self, playing):
            eofs.append(playing)
            self.close()

    p = host.session.open(Player, film)
    assert host.nav.getCurrentlyPlayingServiceReference() == film and p.lastservice == tv
    host.run_pending()
    standin.end_of_stream()
    host.run_pending()
    assert eofs == [True] and host.nav.getCurrentlyPlayingServiceReference() == tv
    from Components.config import config
    assert config.usage.last_movie_played.value == film.toString()
