"""The pop-up dispatcher's first group and the Yes/No answers that are not transfers: text
files, scripts, media information, packages and network sources."""
import os

import pytest


def offer(fm, key):
    """Shows a pop-up with the one row `key` and presses OK on it (as the sub-menus and the
    pop-ups of the OK key do)."""
    fm.screen.ZELdialogPopUpMenuStart(rows=1, text_in_rows=[("label", key)])
    fm.choose(key)


def current_name(fm):
    return type(fm.host.current).__name__


@pytest.mark.parametrize("size, asked", [(20971520, False), (20971521, True)])
def test_open_as_text_size_limit(fm, size, asked):
    with open(fm.left / "big.txt", "wb") as f:
        f.truncate(size)
    fm.screen.doRefresh()
    fm.select("big.txt")
    offer(fm, "OPEN_AS_TEXT")                    # the key is lower-cased first
    if asked:
        box = fm.last_box
        assert (box["title"], box["ikona"], box["YesNo"]) == ("Confirm", "error", True)
        assert box["message"] == ("This file is to big: 20.0 MiB. "
                                  "Are you sure? Your box may be blocked for a while")
        assert fm.screen.popup_response1 == "prevelik_file" and current_name(fm) == "ZELmain"
        fm.answer(yes=True)
    assert current_name(fm) == "ZELPreviewTextFile"


def test_open_as_text_on_a_folder_or_a_broken_link(fm, tree):
    tree(fm.left, {"d/": None})
    os.symlink(fm.left / "gone", fm.left / "dangling")
    fm.screen.doRefresh()
    fm.select(str(fm.left / "d") + "/")
    offer(fm, "open_as_text")
    assert current_name(fm) == "ZELmain" and fm.boxes() == []
    fm.select("dangling")
    offer(fm, "open_as_text")
    assert current_name(fm) == "ZELPreviewTextFile"


@pytest.mark.parametrize("ending, program", [(".PY", "python"), (".sh", "sh")])
def test_run_script_with_a_hostile_name(fm, hostile, ending, program):
    name = hostile[3] + ending                   # "semi;colon && echo PWNED.txt" + ending
    marker = fm.right / "ran"
    body = ("open(%r, 'w').write('py')\n" % str(marker)) if program == "python" else ("echo sh > '%s'\n" % marker)
    (fm.left / name).write_text(body)
    fm.screen.doRefresh()
    fm.select(name)
    if program == "python":
        os.symlink("/usr/bin/python3", fm.right / "python")
        os.environ["PATH"] = str(fm.right) + os.pathsep + os.environ["PATH"]
    try:
        offer(fm, "run_script")
        console = fm.host.current
        assert current_name(fm) == "Console" and console.closeOnSuccess is False
        assert console.cmdlist == ["echo 'Please wait...'\n", program + " '%s'" % (str(fm.left) + "/" + name).replace("'", "'\"'\"'")]
        fm.host.run_until(lambda: console.finished, timeout=10)
    finally:
        if program == "python":
            os.environ["PATH"] = os.environ["PATH"].split(os.pathsep, 1)[1]
    assert marker.read_text().strip() == ("py" if program == "python" else "sh")
    assert not os.path.exists("PWNED") and not (fm.left / "PWNED").exists()


def test_metadata_info(fm, monkeypatch):
    (fm.left / "a.mkv").write_text("x")
    fm.screen.filename_to_get_info = str(fm.left / "a.mkv")
    monkeypatch.setattr(fm.main, "fileExists", lambda p, mode="r": False)
    offer(fm, "get_metadata_file_info")
    assert fm.screen.popup_response1 == "install_mediainfo" and fm.last_box["YesNo"]
    from Plugins.SystemPlugins.FileManagerZEL.pack import packinstall
    fm.answer(yes=True)
    assert packinstall.calls[-1] == (["mediainfo"], "__installRST__", {}) and not fm.box.Shown
    monkeypatch.setattr(fm.main, "fileExists", lambda p, mode="r": p == "/usr/bin/mediainfo")
    offer(fm, "get_metadata_file_info")
    assert current_name(fm) == "ZELMediaInfo"


def test_install_package_file_is_quoted_once_and_not_repeated(fm):
    from Plugins.SystemPlugins.FileManagerZEL.pack import packinstall
    fm.screen.ipk = "/tmp/it's my.ipk"
    fm.screen.popup_response1 = "install_ipk"
    fm.screen.ZELdialogStart(-1, "Confirm", "Would you like to install the selected file?", YesNo=True)
    fm.answer(yes=True)
    assert packinstall.made[-1] == ["'/tmp/it'\"'\"'s my.ipk'"]
    n = len(packinstall.made)
    fm.screen.ZELdialogStart(-1, "Error", "some error", ikona="error")
    fm.answer(yes=True)
    assert len(packinstall.made) == n


def test_simple_keys_open_their_screens(fm):
    from Plugins.SystemPlugins.FileManagerZEL import services
    offer(fm, "settings")
    assert current_name(fm) == "ZELconfig"
    fm.host.press("cancel")
    fm.host.run_pending()
    offer(fm, "add_local_network_path")
    assert current_name(fm) == "AutoMountEdit"
    fm.host.press("cancel")
    fm.host.run_pending()
    offer(fm, "add_remote_network_path")
    fm.host.run_pending()
    assert current_name(fm) == "AddEditServices" and services.opened[-1] == (True, None)


def write_remotes(fm, text):
    path = fm.main._RCLONE_CONFIG
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    return path


@pytest.fixture
def remote_row(fm):
    from Plugins.SystemPlugins.FileManagerZEL import FileList
    FileList.set_devices(["/media/Docs/", "/media/Old/"])
    fm.cd("left", None)
    yield fm
    FileList.set_devices(None)


@pytest.mark.parametrize("vendor", [True, False])
def test_edit_source(remote_row, vendor):
    fm = remote_row
    from Plugins.SystemPlugins.FileManagerZEL import services
    write_remotes(fm, "[Docs]\ntype = webdav\npass = 100%%secret\n%s\n" % ("vendor = other" if vendor else ""))
    fm.screen.doRefresh()
    fm.select("/media/Docs/")
    fm.pick("edit_source")
    fm.host.run_pending()
    if vendor:
        assert current_name(fm) == "AddEditServices" and services.opened[-1] == (False, "Docs")
    else:
        assert fm.last_box["message"] == ("It seems this service isn't created with File Manager "
                                          "and can't be edited from here.")
        assert current_name(fm) == "ZELmain"


def test_remove_source_rewrites_the_file_without_the_section(remote_row):
    fm = remote_row
    from Plugins.SystemPlugins.FileManagerZEL import mount
    path = write_remotes(fm, "[Old]\ntype = sftp\n\n[Docs]\ntype = webdav\n\n[Keep]\nType = http\npass = 5%x\n")
    fm.screen.doRefresh()
    fm.select("/media/Old/")
    fm.menu()
    fm.host.press("cancel")
    # Old leaves the file by another hand; the reader still remembers it.
    write_remotes(fm, "[Docs]\ntype = webdav\n\n[Keep]\nType = http\npass = 5%x\n")
    os.chmod(path, 0o600)
    fm.screen.doRefresh()
    fm.select("/media/Docs/")
    fm.pick("remove_source")
    assert fm.last_box["message"] == "Would you like to remove selected service?\nWarning - this action can't be undone!"
    fm.answer(yes=True)
    assert mount.unmounted[-1] == "/media/Docs/"
    assert open(path).read() == "[Keep]\nType = http\npass = 5%x\n\n"
    assert oct(os.stat(path).st_mode & 0o777) == oct(0o600)
    assert not fm.box.Shown and "Docs" not in fm.main.config_INI.sections()
    assert os.listdir(os.path.dirname(path)) == ["rclone.conf"]


def test_remove_source_without_a_file_creates_none(remote_row):
    fm = remote_row
    fm.screen.popup_response1 = "remove_source"
    fm.screen.ZELdialogStart(-1, "Confirm", "remove?", YesNo=True)
    fm.select("dodaj_novi_izvor")
    fm.screen.ACTIVE_LIST.getFilename = lambda: "/media/Gone/"
    fm.answer(yes=True)
    assert not os.path.exists(fm.main._RCLONE_CONFIG) and not fm.box.Shown


def test_refresh_about_properties_and_overlays(fm, tree):
    tree(fm.left, {"a.txt": "x"})
    fm.screen.doRefresh()
    (fm.left / "late.txt").write_text("y")           # shown only after a refresh
    offer(fm, "refresh")
    assert any(r[0][0] == "late.txt" for r in fm.active.list)
    fm.select("a.txt")
    path = str(fm.left / "a.txt")
    offer(fm, "kompresija_preview_files")
    assert fm.screen.cacheDialogArchiverViewer.started[-1] == (path, "preview")
    fm.host.press("cancel")
    fm.screen.filename_to_get_info, fm.screen.extension = path, "txt"
    offer(fm, "get_regular_file_info")
    assert fm.screen.cacheDialogFileInfo.started[-1] == (path, True, "txt")
    fm.host.press("cancel")
    offer(fm, "properties")                          # Info() on a plain file: the same overlay
    assert len(fm.screen.cacheDialogFileInfo.started) == 2
    fm.host.press("cancel")
    offer(fm, "about")
    assert fm.box.Shown and fm.last_box["YesNo"] is False


def test_install_rclone_after_yes_with_the_box_already_closed(fm, monkeypatch):
    from Plugins.SystemPlugins.FileManagerZEL.pack import packinstall
    shown_when_made = []
    real = packinstall.InstallSomething

    def made(session, names):                       # the real stand-in, noting the box's state
        shown_when_made.append(fm.box.Shown)
        return real(session, names)

    monkeypatch.setattr(fm.main, "InstallSomething", made)
    fm.screen.popup_response1 = "install_rclone"
    fm.screen.ZELdialogStart(-1, "Install rclone", "install?", YesNo=True)
    fm.answer(yes=True)
    assert shown_when_made == [False] and packinstall.calls[-1] == (["rclone"], "__installRST__", {})
    assert isinstance(fm.screen.InstallNesto, real)
