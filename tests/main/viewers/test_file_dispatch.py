"""OK on a file: the dispatch by ending to the players, the viewers, the package question and
the script and archive pop-ups, and the hand-over of films to the makers' player or, without
that package, to the plug-in's media player."""
import pytest


def popup(browser):
    return browser.screen.cacheDialogPopUP.history[-1]


def box(browser):
    return browser.screen.cacheDialog.history[-1]


def opened_screen(browser):
    return browser.host.current


@pytest.fixture
def folder(browser, tmp_path):
    """The left pane's folder; put(name) creates a file there and selects it."""
    left = tmp_path / "left"

    def put(name, content=b"x\n"):
        (left / name).write_bytes(content)
        browser.show(str(left) + "/", name)
        return str(left / name)

    put.path = left
    return put


# ------------------------------------------------------------------------------------ films

def test_film_goes_to_the_makers_player_with_nine_values(browser, folder, player_package, fmconfig):
    fmconfig.player.value = "5002"
    path = folder("Movie.MKV")
    browser.open_selected()
    assert player_package.opened == [(path, "Movie.MKV", 5002, "", "", "", "", "", True)]
    assert isinstance(opened_screen(browser), player_package)
    assert browser.host.nav.getCurrentlyPlayingServiceReference().getPath() == path


@pytest.mark.parametrize("name, setting, value, expected", [
    ("a.ts", "TSplayer", "4097", 4097),
    ("a.m2ts", "TSplayer", "5001", 5001),
    ("a.mkv", "player", "5001", 5001),
    ("a.ts", "TSplayer", None, 1),           # unreadable settings take their fall-backs
    ("a.mkv", "player", None, 5002),
])
def test_service_type_of_a_film(browser, folder, player_package, fmconfig, monkeypatch, name, setting, value, expected):
    if value is None:
        monkeypatch.delattr(fmconfig, setting)
    else:
        getattr(fmconfig, setting).value = value
    folder(name)
    browser.open_selected()
    assert player_package.opened[-1][2] == expected and type(player_package.opened[-1][2]) is int


def test_use_ptn_setting_and_its_fall_back(browser, folder, player_package, fmconfig, monkeypatch):
    fmconfig.usePTN.value = False
    folder("a.mkv")
    browser.open_selected()
    assert player_package.opened[-1][8] is False
    browser.host.keys("cancel")
    monkeypatch.delattr(fmconfig, "usePTN")
    browser.open_selected()
    assert player_package.opened[-1][8] is True


def test_status_in_player_is_the_folder_and_is_reset_for_every_file(browser, folder, player_package, fmconfig, fm):
    fmconfig.showstatusinplayer.value = True
    folder("a.mkv")
    browser.open_selected()
    assert player_package.opened[-1][7] == str(folder.path)
    assert fm.SUBTILE_FOR_PLAYER == str(folder.path)
    browser.host.keys("cancel")
    fmconfig.showstatusinplayer.value = False
    folder("notes.txt")
    browser.open_selected()
    assert fm.SUBTILE_FOR_PLAYER == ""


class RootPane:
    """A pane on the root folder with a film selected (the machine's root is not touched)."""

    def getCurrentDirectory(self):
        return "/"

    def getFilename(self):
        return "film.mkv"


def test_status_in_player_of_a_film_in_the_root_is_the_root(browser, player_package, fmconfig, fm):
    fmconfig.showstatusinplayer.value = True
    browser.screen.ACTIVE_LIST = RootPane()
    browser.screen.onFileAction()
    assert player_package.opened[-1][:2] == ("/film.mkv", "film.mkv")
    assert player_package.opened[-1][7] == "/" and fm.SUBTILE_FOR_PLAYER == "/"


def test_without_the_package_the_film_plays_in_a_new_media_player(browser, folder, no_player_package, fmconfig):
    from Plugins.SystemPlugins.FileManagerZEL.mp.mp import MediaPlayer
    fmconfig.TSplayer.value = "1"
    fmconfig.player.value = "5001"
    path = folder("a.ts")
    browser.open_selected()
    first = opened_screen(browser)
    assert isinstance(first, MediaPlayer) and browser.host.session.mediaplayer is first
    (ref,) = first.playlist.getServiceRefList()
    assert (ref.type, ref.flags, ref.getPath(), ref.getName()) == (5001, 0, path, "a.ts")   # player, not TSplayer
    assert first.played == [ref]
    # a second film opens a second media player
    second_path = folder("b.mkv")
    browser.screen.onFileAction()
    second = browser.host.session.mediaplayer
    assert second is not first and second.playlist.getServiceRefList()[0].getPath() == second_path
    # every call opens a new one, whatever noCreate says
    third = browser.screen.tryOpenMP(True)
    assert third is not second and browser.host.session.mediaplayer is third


def test_media_player_route_falls_back_to_4097(browser, folder, no_player_package, fmconfig, monkeypatch):
    monkeypatch.delattr(fmconfig, "player")
    folder("a.mkv")
    browser.open_selected()
    assert browser.host.session.mediaplayer.playlist.getServiceRefList()[0].type == 4097
    assert browser.screen._which_player() == 4097


def test_package_without_the_player_class_takes_the_media_player(browser, folder, player_package, monkeypatch):
    import Tools.ZELplayer.zelplayer as module
    monkeypatch.delattr(module, "ZELplayer")
    path = folder("a.avi")
    browser.open_selected()
    assert browser.host.session.mediaplayer.playlist.getServiceRefList()[0].getPath() == path


def test_add_file_reports_an_empty_path(browser, no_player_package):
    result = browser.screen.addFile("", True, "x")
    assert result == (False, "Missing or invalid parameter file")


def test_missing_media_player_is_reported(browser, folder, no_player_package, monkeypatch, capsys):
    import sys
    monkeypatch.setitem(sys.modules, "Plugins.SystemPlugins.FileManagerZEL.mp.mp", None)
    folder("a.mkv")
    browser.open_selected()
    assert box(browser)["message"] == "Mediaplayer2 not installed"
    assert box(browser)["ikona"] == "error" and not box(browser)["YesNo"]
    assert browser.host.current is browser.screen


# ------------------------------------------------------------------------ music, text, pictures

@pytest.mark.parametrize("name", ["song.mp3", "odd: name 100%.FLAC"])
def test_music_plays_in_the_minimal_player(browser, folder, fm, name):
    path = folder(name)
    browser.open_selected()
    player = opened_screen(browser)
    assert type(player) is fm.TubePlayer
    ref = browser.host.nav.getCurrentlyPlayingServiceReference()
    assert (ref.type, ref.getPath()) == (4097, path)


@pytest.mark.parametrize("name, screen", [("notes.TXT", "ZELPreviewTextFile"), ("photo.jpeg", "ZELPreviewImageFile")])
def test_text_and_pictures_open_their_viewers(browser, folder, fm, name, screen):
    path = folder(name, b"line\n" if screen == "ZELPreviewTextFile" else _png())
    browser.open_selected()
    viewer = opened_screen(browser)
    assert type(viewer) is getattr(fm, screen) and viewer.file_name == path


def _png():
    import io
    from PIL import Image
    out = io.BytesIO()
    Image.new("RGB", (40, 30), "red").save(out, "PNG")
    return out.getvalue()


# ------------------------------------------------------------------- packages, scripts, archives

def test_package_asks_to_install(browser, folder):
    path = folder("tool_1.0_all.ipk")
    browser.open_selected()
    assert browser.screen.ipk == path and browser.screen.popup_response1 == "install_ipk"
    assert box(browser) == {"duration": -1, "title": "Confirm", "message": "Would you like to install the selected file?",
                            "ikona": "question", "red": False, "YesNo": True}
    assert browser.screen.cacheDialog.Shown


def test_script_offers_run_or_open_as_text(browser, folder):
    folder("setup.sh")
    browser.open_selected()
    assert browser.screen.popup_response1 == "run_script"
    assert popup(browser) == {"rows": 2, "text_in_rows": [("Run script", "run_script"), ("Open as Text", "open_as_text")],
                              "height": 70, "width": 500, "pos_left": "center", "pos_top": "center", "width_offset": 0}


@pytest.mark.parametrize("side, source, target", [
    ("left", "<---    Extract to source folder", "Extract to target folder    --->"),
    ("right", "Extract to source folder    --->", "<---    Extract to target folder"),
])
@pytest.mark.parametrize("name", ["backup.tar.gz", "a.ZIP", "b.rar", "c.7z"])
def test_archive_pop_up_arrows_follow_the_active_pane(browser, folder, side, source, target, name):
    folder(name)
    browser.screen.AKTIVNALISTA = side
    browser.open_selected()
    assert popup(browser) == {"rows": 5, "height": 70, "width": "auto", "pos_left": "center", "pos_top": "center",
                              "width_offset": 300, "text_in_rows": [
                                  ("Preview content", "kompresija_preview_files"),
                                  (source, "kompresija_extract_to_source_folder"),
                                  (target, "kompresija_extract_to_target_folder"),
                                  ("Extract to tmp folder", "kompresija_extract_to_tmp_folder"),
                                  ("Extract to root folder", "kompresija_extract_to_root_folder")]}


@pytest.mark.parametrize("name", ["README", ".profile", "ends.with.dot.", "data.unknownext"])
def test_file_of_no_list_opens_nothing(browser, folder, name):
    folder(name)
    before = (len(browser.screen.cacheDialog.history), len(browser.screen.cacheDialogPopUP.history))
    browser.open_selected()
    assert browser.host.current is browser.screen
    assert (len(browser.screen.cacheDialog.history), len(browser.screen.cacheDialogPopUP.history)) == before


def test_ending_in_two_lists_takes_the_earlier(browser, folder, fm, monkeypatch):
    monkeypatch.setattr(fm, "EXTENSIONS_TEXT", set(fm.EXTENSIONS_TEXT) | {"mp3"})
    folder("both.mp3")
    browser.open_selected()
    assert type(opened_screen(browser)) is fm.TubePlayer


def test_ok_key_on_a_file_reaches_the_dispatch(browser, folder, fm):
    folder("readme.txt", b"hello\n")
    browser.host.keys("ok")
    assert type(opened_screen(browser)) is fm.ZELPreviewTextFile
