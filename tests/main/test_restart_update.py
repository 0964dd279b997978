"""ZELmain.restartMe (yellow key), doCheckUpdate, askToUpdate and doUpdate."""
import os
import sys
import textwrap
import threading
import time

import pytest


@pytest.fixture
def fake_opkg(tmp_path, monkeypatch):
    """fake_opkg(listing, update_seconds=0): an `opkg` program first on PATH. "opkg update"
    takes update_seconds and then leaves a mark; "opkg list-upgradable" prints `listing` only
    once the mark is there, as the real one lists upgrades only from refreshed package lists."""
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    mark = tmp_path / "lists-refreshed"

    def make(listing, update_seconds=0):
        (tmp_path / "listing").write_text(listing)
        script = bin_dir / "opkg"
        script.write_text(textwrap.dedent("""\
            #!/bin/sh
            case "$1" in
              update) sleep %(s)s; echo "Updated source 'base'."; : > %(mark)s ;;
              list-upgradable) [ -e %(mark)s ] && cat %(listing)s ;;
            esac
            exit 0
        """) % {"s": update_seconds, "mark": mark, "listing": tmp_path / "listing"})
        script.chmod(0o755)
        monkeypatch.setenv("PATH", "%s:%s" % (bin_dir, os.environ["PATH"]))
        return mark

    return make


def package(main):
    return "enigma2-plugin-extensions-" + main._PLUGIN_NAME.lower()


# --------------------------------------------------------------------------- doCheckUpdate

def test_update_found_after_the_package_lists_are_refreshed(screen, main, fake_opkg):
    mark = fake_opkg("other-package - 1.0 - 1.1\n%s - 2.5 - 2.6\n" % package(main), update_seconds=0.4)
    assert screen.doCheckUpdate() is True
    assert mark.exists()


@pytest.mark.parametrize("listing, result", [
    ("", None),
    ("enigma2-plugin-extensions-other - 1 - 2\n", None),
    ("{pkg}-extra - 1 - 2\n", True),          # a plain substring test: a longer name counts too
    ("x\ny\n{pkg} - 1 - 2\nz\n", True),
])
def test_update_check_listing(screen, main, fake_opkg, listing, result):
    fake_opkg(listing.format(pkg=package(main)))
    assert screen.doCheckUpdate() is result


def test_update_check_without_package_manager_finds_nothing(screen, tmp_path, monkeypatch):
    empty = tmp_path / "empty-bin"
    empty.mkdir()
    monkeypatch.setenv("PATH", str(empty))
    assert screen.doCheckUpdate() is None


def test_update_check_failing_listing_gives_false(screen, main, monkeypatch):
    calls = []

    def cannot_start(cmd):
        calls.append(cmd)
        raise OSError("cannot start " + cmd)

    monkeypatch.setattr(main, "os_popen", cannot_start)
    assert screen.doCheckUpdate() is False
    assert calls == ["opkg update", "opkg list-upgradable"]  # a failed refresh still lets the listing run

    class UnreadableStream:
        def __iter__(self):
            return self

        def __next__(self):
            raise OSError("read failed")

        def read(self):
            return ""

        def close(self):
            return None

    monkeypatch.setattr(main, "os_popen", lambda cmd: UnreadableStream())
    assert screen.doCheckUpdate() is False


def test_update_check_lets_other_threads_run_while_it_waits(screen, main, fake_opkg):
    fake_opkg("", update_seconds=0.5)
    ticks = []
    stop = threading.Event()

    def ticker():
        while not stop.is_set():
            ticks.append(1)
            time.sleep(0.01)

    t = threading.Thread(target=ticker, daemon=True)
    t.start()
    start = time.monotonic()
    assert screen.doCheckUpdate() is None
    elapsed = time.monotonic() - start
    stop.set()
    t.join()
    assert elapsed >= 0.5           # it waited for "opkg update"
    assert len(ticks) >= 20


# ---------------------------------------------------------------------------- restartMe

def test_yellow_key_opens_the_restart_screen_then_the_file_manager_closes(screen, host):
    from Plugins.SystemPlugins.FileManagerZEL import restart
    closed = []
    screen.onClose.append(lambda: closed.append(True))
    before = len(restart.opened)
    assert host.press("yellow")
    host.run_pending()
    assert len(restart.opened) == before + 1
    restart_screen = restart.opened[-1]
    assert host.current is restart_screen
    # The file manager's close waits until it is the current screen again.
    host.press("cancel")
    host.run_pending()
    assert closed == [True]
    assert host.current is not screen and host.current is not restart_screen


def test_missing_restart_module_leaves_the_file_manager_open(screen, host, monkeypatch):
    monkeypatch.setitem(sys.modules, "Plugins.SystemPlugins.FileManagerZEL.restart", None)
    with pytest.raises(ImportError):
        screen.restartMe()
    assert host.current is screen and screen["actions"].enabled


# ------------------------------------------------------------------- askToUpdate, doUpdate

def test_ask_to_update_yes_installs_the_plugin_package(screen, host, main):
    from Plugins.SystemPlugins.FileManagerZEL.pack import packinstall
    from Screens.MessageBox import MessageBox
    del packinstall.made[:], packinstall.calls[:]
    screen.askToUpdate()
    host.run_pending()
    box = host.current
    assert isinstance(box, MessageBox)
    assert box.text == "New version is avaiable. Do you want to install?"
    assert box.type == MessageBox.TYPE_YESNO
    assert box.list[0][1] is True                    # Yes preselected
    host.press("ok")
    host.run_pending()
    assert host.current is screen
    assert packinstall.made == [[package(main)]]
    assert packinstall.calls == [([package(main)], "install", {"opkg_update": True, "with_restart": False})]
    assert screen.InstallNesto.names == [package(main)]


@pytest.mark.parametrize("answer", [False, None])
def test_do_update_without_yes_does_nothing(screen, answer):
    from Plugins.SystemPlugins.FileManagerZEL.pack import packinstall
    del packinstall.made[:], packinstall.calls[:]
    screen.InstallNesto = "earlier installer"
    screen.doUpdate(answer)
    screen.doUpdate()
    assert packinstall.made == [] and packinstall.calls == []
    assert screen.InstallNesto == "earlier installer"


def test_ask_to_update_no_does_nothing(screen, host):
    from Plugins.SystemPlugins.FileManagerZEL.pack import packinstall
    del packinstall.made[:], packinstall.calls[:]
    screen.askToUpdate()
    host.run_pending()
    host.press("cancel")
    host.run_pending()
    assert host.current is screen
    assert packinstall.made == []
