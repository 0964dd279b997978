"""The operations menu: the row set of each location, the direction picture and the position."""
import pytest


BOTH_IN_FOLDERS = ["copy", "move", "delete", "rename", "make_new", "open_as_text", "", "set_permission",
                   "calculate_folder_size", "refresh", "properties", "", "settings", "about"]
OTHER_ON_DEVICES = ["delete", "rename", "make_new", "open_as_text", "", "set_permission", "calculate_folder_size",
                    "refresh", "properties", "", "settings", "about"]
FIRST_ROW_OTHER_ON_DEVICES = ["make_new", "calculate_folder_size", "refresh", "properties", "", "settings", "about"]
FIRST_ROW = ["make_new", "calculate_folder_size", "refresh", "", "settings", "about"]
DEVICE_LIST = ["refresh", "calculate_folder_size", "settings", "about"]
ADD_SOURCE = ["refresh", "settings", "about"]
REMOTE = ["edit_source", "remove_source", "refresh", "calculate_folder_size", "settings", "about"]


@pytest.fixture
def files(fm, tree):
    tree(fm.left, {"a.txt": "x", "sub/": None})
    tree(fm.right, {"b.txt": "y"})
    fm.screen.doRefresh()
    return fm


@pytest.mark.parametrize("other_on_devices, row, expected", [
    (False, "a.txt", BOTH_IN_FOLDERS),
    (False, "sub/", BOTH_IN_FOLDERS),
    (False, 0, FIRST_ROW),
    (True, "a.txt", OTHER_ON_DEVICES),
    (True, 0, FIRST_ROW_OTHER_ON_DEVICES),
])
def test_rows_in_a_folder(files, other_on_devices, row, expected):
    fm = files
    if other_on_devices:
        fm.cd("right", None)
    if row == 0:
        fm.active.moveToIndex(0)
    else:
        fm.select(row if row != "sub/" else str(fm.left / "sub") + "/")
    assert fm.menu() == expected
    shown = fm.popup.history[-1]
    assert shown["rows"] == len(expected)
    assert (shown["height"], shown["width"], shown["pos_top"], shown["width_offset"]) == (60, 600, "center", 0)


def test_labels_are_translated_with_untranslated_suffix(files):
    files.select("a.txt")
    files.menu()
    labels = dict((k, l) for l, k in files.popup.history[-1]["text_in_rows"])
    assert labels["make_new"] == "Make new..." and labels["set_permission"] == "Set Permissions..."
    assert labels["calculate_folder_size"] == "Calculate Size" and labels[""] == ""


def test_direction_picture_and_position_follow_the_active_pane(files):
    fm = files
    fm.select("a.txt")
    fm.menu()
    assert (fm.screen.png1, fm.popup.history[-1]["pos_left"]) == ("right.png", 150)
    fm.host.press("cancel")
    fm.activate_right()
    fm.select("b.txt")
    fm.menu()
    assert (fm.screen.png1, fm.popup.history[-1]["pos_left"]) == ("left.png", 1200)


def test_device_list_rows(fm):
    from Plugins.SystemPlugins.FileManagerZEL import FileList
    FileList.set_devices(["/media/usb/"])
    try:
        fm.cd("left", None)
        fm.select("/media/usb/")
        assert fm.menu() == DEVICE_LIST
        fm.host.press("cancel")
        fm.select("dodaj_novi_izvor")
        assert fm.menu() == ADD_SOURCE
    finally:
        FileList.set_devices(None)


@pytest.mark.parametrize("section, expected", [("Docs", REMOTE), ("docs", DEVICE_LIST)])
def test_remote_rows_match_the_section_name_exactly(fm, section, expected):
    from Plugins.SystemPlugins.FileManagerZEL import FileList
    remotes = fm.main._RCLONE_CONFIG
    import os
    os.makedirs(os.path.dirname(remotes))
    with open(remotes, "w") as f:
        f.write("[%s]\ntype = webdav\npass = 50%%off\n" % section)
    FileList.set_devices(["/media/Docs/"])
    try:
        fm.cd("left", None)
        fm.select("/media/Docs/")
        assert fm.menu() == expected
    finally:
        FileList.set_devices(None)


def test_unreadable_remotes_file_shows_an_error_instead_of_a_dead_key(files):
    fm = files
    import os
    remotes = fm.main._RCLONE_CONFIG
    os.makedirs(os.path.dirname(remotes))
    with open(remotes, "w") as f:
        f.write("type = webdav\nno section header\n")
    fm.select("a.txt")
    before = len(fm.popup.history)
    fm.host.press("menu")
    assert len(fm.popup.history) == before
    box = fm.last_box
    assert box["title"] == "Error" and box["ikona"] == "error" and not box["YesNo"]
    assert box["message"].startswith("The remotes file can't be read.")
    assert fm.box.Shown


def test_folder_listing_never_gets_the_remote_rows(files):
    # A folder row whose path's third "/"-field is a section name, in a pane showing a folder.
    fm = files
    import os
    folder = str(fm.left / "sub") + "/"
    remotes = fm.main._RCLONE_CONFIG
    os.makedirs(os.path.dirname(remotes))
    with open(remotes, "w") as f:
        f.write("[%s]\ntype = webdav\n" % folder.split("/")[2])
    fm.select(folder)
    assert fm.menu() == BOTH_IN_FOLDERS
