"""The EXIT, blue and info keys: ZELmain.cancel, About, getPluginVersion and Info."""
import os

import pytest

from support.programs import fake_program

VERSION_QUERY = "list-installed enigma2-plugin-systemplugins-filemanager-zel"


@pytest.fixture
def fake_opkg(tmp_path, monkeypatch):
    """fake_opkg(out, err="", status=0): an `opkg` first on PATH that records its arguments."""
    calls = tmp_path / "opkg-calls"

    def make(out, err="", status=0):
        fake_program(monkeypatch, tmp_path / "bin", "opkg", out, err, status, calls=calls)
        return calls

    return make


# ---------------------------------------------------------------------------------- cancel

def test_exit_hides_a_notice_first_then_closes_the_file_manager(fm, host):
    # The small-display notice is started directly, without taking the keys.
    fm.box.start(7000, "Skin Info", "notice", "information", False)
    assert fm.box.Shown and fm.screen["actions"].enabled
    assert host.press("cancel")
    host.run_pending()
    assert not fm.box.Shown
    assert host.current is fm.screen
    assert host.press("cancel")
    host.run_pending()
    assert host.current is not fm.screen
    assert fm.screen.__dict__ == {}          # closed: the host empties a closed screen


# ----------------------------------------------------------------------- About and version

def test_blue_key_shows_the_about_box(fm, host, fake_opkg, capsys):
    calls = fake_opkg("enigma2-plugin-systemplugins-filemanager-zel - 2.6 - built\n")
    assert host.press("blue")
    assert fm.last_box == {"duration": -1, "title": "FileManager-ZEL", "message": "v. 2.6\nNivra - 2026",
                           "ikona": "information", "red": False, "YesNo": False}
    assert calls.read_text() == VERSION_QUERY + "\n"
    # The box holds the keys until it is dismissed.
    assert fm.box.Shown and fm.screen["dialogactions"].enabled and not fm.screen["actions"].enabled
    host.press("cancel")
    assert not fm.box.Shown and fm.screen["actions"].enabled


@pytest.mark.parametrize("out, err, status, version", [
    ("enigma2-plugin-systemplugins-filemanager-zel - 2.6\n", "", 0, "2.6"),
    ("enigma2-plugin-systemplugins-filemanager-zel - 3.0-r1 - a - b\n", "", 0, "3.0-r1"),
    ("", "", 0, "n/a"),                                       # not installed
    ("enigma2-plugin-systemplugins-filemanager-zel 2.6\n", "", 0, "n/a"),
    ("enigma2-plugin-systemplugins-filemanager-zel -  \n", "", 0, "n/a"),
    ("", "opkg: Could not lock /run/opkg.lock\n", 255, "n/a"),
])
def test_plugin_version_from_the_listing(fm, fake_opkg, capsys, out, err, status, version):
    fake_opkg(out, err, status)
    assert fm.screen.getPluginVersion() == version


def test_plugin_version_without_package_manager(fm, tmp_path, monkeypatch, capsys):
    empty = tmp_path / "empty-bin"
    empty.mkdir()
    monkeypatch.setenv("PATH", str(empty))
    assert fm.screen.getPluginVersion() == "n/a"
    fm.screen.About()
    assert fm.last_box["message"] == "v. n/a\nNivra - 2026"


def test_plugin_version_never_raises(fm, monkeypatch):
    def broken(cmd):
        raise RuntimeError("no shell")
    monkeypatch.setattr(fm.screen, "execute", broken, raising=False)
    assert fm.screen.getPluginVersion() == "n/a"


# -------------------------------------------------------------------------------- Info key

INFO_ROWS = [("Regular File/Folder Info", "get_regular_file_info"), ("Metadata Info", "get_metadata_file_info")]


def file_info(fm):
    return fm.screen.cacheDialogFileInfo


def test_info_on_a_folder_opens_the_file_information_at_once(fm, host, tree):
    tree(fm.left, {"Movies.Folder/": None})
    fm.screen.doRefresh()
    fm.select(str(fm.left / "Movies.Folder") + "/")
    assert host.press("info")
    assert file_info(fm).started[-1] == (str(fm.left / "Movies.Folder"), True, "")
    assert fm.screen.filename_to_get_info == str(fm.left / "Movies.Folder")
    assert fm.screen.extension == ""
    assert fm.popup.history == []


@pytest.mark.parametrize("name, extension", [
    ("Film.MKV", "mkv"),
    ("song.final.mp3", "mp3"),
    ("Holiday.JpG", "jpg"),
])
def test_info_on_media_offers_the_two_kinds_of_information(fm, host, tree, name, extension):
    tree(fm.left, {name: "x"})
    fm.screen.doRefresh()
    fm.select(name)
    assert host.press("info")
    assert fm.popup.history[-1] == {"rows": 2, "text_in_rows": INFO_ROWS, "height": 70, "width": "auto",
                                    "pos_left": "center", "pos_top": "center", "width_offset": 200}
    assert fm.screen.extension == extension
    assert fm.screen.filename_to_get_info == str(fm.left / name)
    assert file_info(fm).started == []
    assert fm.screen["dialog_popup_menu"].enabled


def test_info_on_other_files_opens_the_file_information_at_once(fm, host, tree):
    tree(fm.left, {"notes.TXT": "x", "README": "y"})
    fm.screen.doRefresh()
    fm.select("notes.TXT")
    host.press("info")
    assert file_info(fm).started[-1] == (str(fm.left / "notes.TXT"), True, "txt")
    fm.screen.ZELdialogFileInfoStop()
    fm.select("README")
    host.press("info")
    # Without a "." the whole path, lower-cased, stands as the extension.
    whole = str(fm.left / "README")
    assert file_info(fm).started[-1] == (whole, True, whole.lower())
    assert fm.popup.history == []


def test_info_on_the_device_list_does_nothing(fm, host):
    fm.cd("left", None)
    assert fm.screen.ACTIVE_LIST.getCurrentDirectory() is None
    fm.screen.Info()
    assert file_info(fm).started == [] and fm.popup.history == []
    assert not hasattr(fm.screen, "filename_to_get_info")


def test_info_on_an_empty_selection_does_nothing(fm, monkeypatch):
    pane = fm.screen.ACTIVE_LIST
    monkeypatch.setattr(pane, "getFilename", lambda: None)
    fm.screen.Info()
    assert file_info(fm).started == [] and fm.popup.history == []
