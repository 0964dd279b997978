"""The OK key: the add-source row, descending into folders, and files handed to the dispatch."""
import json
import textwrap

import pytest

from support.file_manager import PKG, move_to, open_screen
from support.recorders import Spy

ADD_SOURCE = textwrap.dedent("""
    import json
    import standin
    session = standin.reset()
    import {pkg}.main as m
    from Components.config import config
    config.plugins.filemanagerzel.LeftPath.value = "/"
    config.plugins.filemanagerzel.RightPath.value = None
    scr = session.open(m.ZELmain)
    standin.run_pending()
    standin.press("right")
    pane = scr["list_right"]
    pane.moveToIndex(len(pane.list) - 1)
    assert pane.getFilename() == "dodaj_novi_izvor"
    pane.canDescent = lambda: True   # the add-source test comes first, whatever the pane says
    scr.popup_response1 = "before"
    standin.press("ok")
    print("RESULT=" + json.dumps({{
        "box": scr.cacheDialog.history, "popup": [dict(h, text_in_rows=[list(r) for r in h["text_in_rows"]])
                                                 for h in scr.cacheDialogPopUP.history],
        "pending": scr.popup_response1, "folder": pane.getCurrentDirectory(),
        "box_keys": scr["dialogactions"].bound, "popup_keys": scr["dialog_popup_menu"].bound,
        "browser_keys": scr["actions"].bound}}))
""")


def run_add_source(run_isolated, tmp_path, rclone_present):
    binds = {"/usr/bin/rclone": None}
    if rclone_present:
        fake = tmp_path / "rclone"
        fake.write_text("#!/bin/sh\n")
        binds = {"/usr/bin/rclone": str(fake)}
    proc = run_isolated(ADD_SOURCE.format(pkg=PKG), binds=binds)
    assert proc.returncode == 0, proc.stdout + proc.stderr
    line = [l for l in proc.stdout.splitlines() if l.startswith("RESULT=")][0]
    return json.loads(line[len("RESULT="):])


def test_add_source_row_without_rclone_asks_to_install(run_isolated, tmp_path):
    out = run_add_source(run_isolated, tmp_path, rclone_present=False)
    assert out["box"] == [{"duration": -1, "title": "Install rclone",
                           "message": "It seems you do not have rclone library installed. Proceed with install? "
                                      "After install please restart enigma2.",
                           "ikona": "question", "red": False, "YesNo": True}]
    assert out["pending"] == "install_rclone"
    assert out["popup"] == [] and out["folder"] is None
    assert out["box_keys"] and not out["browser_keys"]


def test_add_source_row_with_rclone_offers_the_two_kinds(run_isolated, tmp_path):
    out = run_add_source(run_isolated, tmp_path, rclone_present=True)
    assert out["box"] == []
    assert out["popup"] == [{"rows": 2, "text_in_rows": [
        ["Local network (NFS/Samba)", "add_local_network_path"],
        ["Remote network (https, (s)ftp, WebDEV, mega...)", "add_remote_network_path"]],
        "height": 70, "width": "auto", "pos_left": "center", "pos_top": "center", "width_offset": 250}]
    assert out["pending"] == "before"
    assert out["popup_keys"] and not out["browser_keys"]


@pytest.fixture
def folders(tmp_path, tree):
    tree(tmp_path, {"left/sub/inner/": None, "left/sub/x.txt": "x", "left/data.bin": b"\0",
                    "right/other/": None})
    return str(tmp_path / "left") + "/", str(tmp_path / "right") + "/"


def test_ok_on_a_folder_descends_refreshes_and_sets_both_labels(host, folders):
    left, right = folders
    scr = open_screen(host, left, right)
    move_to(scr["list_left"], left + "sub/")
    spy = Spy().watch(scr["list_left"], "pane", "descent").watch(scr, "screen", "doRefresh", "start_animate")
    spy.watch(scr["leftPath"], "leftPath", "setText").watch(scr["rightPath"], "rightPath", "setText")
    scr["list_right"].moveToIndex(1)
    host.press("ok")
    assert [c[:2] for c in spy.calls] == [("pane", "descent"), ("screen", "doRefresh"),
                                          ("screen", "start_animate"), ("leftPath", "setText"),
                                          ("rightPath", "setText")]
    assert scr["list_left"].getCurrentDirectory() == left + "sub/"
    assert spy.calls[2][2] == scr["list_left"].getFilename()
    texts = host.texts(scr)
    assert texts["leftPath"] == left + "sub/" and texts["rightPath"] == right
    assert scr["list_right"].getCurrentDirectory() == right


def test_ok_on_a_folder_with_fitting(host, folders):
    left, right = folders
    scr = open_screen(host, left, right, truncate=True)
    host.standin.set_text_measure(lambda text, size: 5 * len(text))   # 180 characters fit
    move_to(scr["list_left"], left + "sub/")
    spy = Spy().watch(scr["leftPath"], "leftPath", "setText").watch(scr["rightPath"], "rightPath", "setText")
    host.press("ok")
    # Fitting measures in the label itself, so each label is set a few times: right first.
    order = [c[0] for i, c in enumerate(spy.calls) if i == 0 or spy.calls[i - 1][0] != c[0]]
    assert order == ["rightPath", "leftPath"]
    assert host.texts(scr)["leftPath"] == left + "sub" and host.texts(scr)["rightPath"] == right.rstrip("/")


def test_ok_up_to_the_device_list_empties_the_label(host, tmp_path):
    scr = open_screen(host, "/", str(tmp_path) + "/")
    assert scr["list_left"].getSelectionIndex() == 0
    host.press("ok")
    assert scr["list_left"].getCurrentDirectory() is None
    assert host.texts(scr)["leftPath"] == ""


def test_ok_on_a_file_hands_over_to_the_dispatch(host, folders):
    left, right = folders
    scr = open_screen(host, left, right)
    move_to(scr["list_left"], "data.bin")
    calls = []
    scr.onFileAction = lambda: calls.append(scr.ACTIVE_LIST.getFilename())
    labels = host.texts(scr)
    host.press("ok")
    assert calls == ["data.bin"]
    assert scr["list_left"].getCurrentDirectory() == left and host.texts(scr) == labels
