"""Copy, move and delete: the question, the hand-over to the transfer worker after "yes", the
refresh once the worker is done, the busy refusal, mount points, and that no later OK repeats a
handled action."""
import os

import pytest


def wait_refreshed(fm, pane, name):
    fm.host.run_until(lambda: any(r[0][0] == name for r in fm.screen["list_" + pane].list), timeout=8)


def test_copy_question_then_real_copy_and_refresh(fm, tree, hostile, ticker):
    name = hostile[2]                                     # "$(touch PWNED).txt"
    tree(fm.left, {name: "payload"})
    fm.screen.doRefresh()
    fm.select(name)
    fm.pick("copy")
    box = fm.last_box
    assert box["title"] == "Confirm copy" and box["ikona"] == "question" and box["YesNo"]
    assert box["message"] == "Would you like to copy the selected file(s)?\n"
    assert fm.screen.popup_response1 == "copy"
    fm.answer(yes=True)
    assert ticker.jobs[-1] == (str(fm.left) + "/", str(fm.right) + "/", name, "copy", "right.png")
    wait_refreshed(fm, "right", name)
    assert (fm.right / name).read_text() == "payload" and (fm.left / name).exists()
    assert not fm.box.Shown
    assert not list(fm.left.glob("PWNED*")) and not os.path.exists("PWNED")


@pytest.mark.parametrize("key, kind", [("move", "move_folder"), ("delete", "delete_folder")])
def test_folder_kinds_and_warning(fm, tree, ticker, key, kind):
    tree(fm.left, {"dir one/inner.txt": "x"})
    tree(fm.right, {})
    fm.screen.doRefresh()
    folder = str(fm.left / "dir one") + "/"
    fm.select(folder)
    fm.pick(key)
    assert fm.last_box["message"] == ("Would you like to %s the selected file(s)?\n"
                                      "Warning - this action can't be undone!" % key)
    fm.answer(yes=True)
    assert ticker.jobs[-1][2:4] == (folder, kind)
    fm.host.run_until(lambda: not ticker.isWorking and not (fm.left / "dir one").exists(), timeout=8)
    fm.host.run_until(lambda: all(r[0][0] != folder for r in fm.screen["list_left"].list), timeout=8)
    assert (fm.right / "dir one" / "inner.txt").exists() == (key == "move")


def test_no_answer_hands_nothing_over(fm, tree, ticker):
    tree(fm.left, {"a.txt": "x"})
    fm.screen.doRefresh()
    fm.select("a.txt")
    fm.pick("delete")
    fm.answer(yes=False)
    assert ticker.jobs == [] and (fm.left / "a.txt").exists() and not fm.box.Shown


def test_delete_with_the_other_pane_on_the_device_list_passes_no_target(fm, tree, ticker):
    tree(fm.left, {"a.txt": "x"})
    fm.cd("right", None)
    fm.screen.doRefresh()
    fm.select("a.txt")
    fm.pick("delete")
    fm.answer(yes=True)
    assert ticker.jobs[-1][:4] == (str(fm.left) + "/", None, "a.txt", "delete")
    fm.host.run_until(lambda: not (fm.left / "a.txt").exists(), timeout=8)


@pytest.mark.parametrize("key", ["copy", "move", "delete", "calculate_folder_size", "rename"])
def test_busy_worker_refuses_every_key_of_the_group(fm, tree, ticker, key):
    tree(fm.left, {"a.txt": "x"})
    fm.screen.doRefresh()
    fm.select("a.txt")
    ticker.isWorking = True
    fm.pick(key)
    box = fm.last_box
    assert (box["title"], box["ikona"], box["YesNo"]) == ("Notification", "information", False)
    assert box["message"] == "There is already one active instance. Please wait to finish first."
    # OK on the busy box only closes it, even though the box answers "Yes".
    ticker.isWorking = False
    fm.answer(yes=True)
    assert ticker.jobs == [] and not fm.box.Shown and (fm.left / "a.txt").exists()


@pytest.mark.parametrize("key", ["move", "delete"])
def test_mount_point_is_neither_moved_nor_deleted(fm, ticker, key):
    fm.cd("left", "/")
    fm.select("/proc/")
    fm.pick(key)
    box = fm.last_box
    assert (box["title"], box["YesNo"]) == ("Information", False)
    assert box["message"] == ("It's a root folder of mounted service. You can't delete or move!\n"
                              "If you still want to remove go to 'List of storage devices' and choose 'Remove Source'.")
    assert fm.screen.popup_response1 == key
    fm.answer(yes=True)
    assert ticker.jobs == []


def test_ok_on_a_later_box_never_repeats_a_handled_delete(fm, tree, ticker):
    tree(fm.left, {"a.txt": "x", "b.txt": "y"})
    fm.screen.doRefresh()
    fm.select("a.txt")
    fm.pick("delete")
    fm.answer(yes=True)
    fm.host.run_until(lambda: not (fm.left / "a.txt").exists() and not ticker.isWorking, timeout=8)
    assert fm.screen.popup_response1 == ""
    fm.select("b.txt")
    fm.screen.ZELdialogStart(-1, "About", "text", ikona="information")   # the About box
    fm.answer(yes=True)
    fm.host.run(1.5)
    assert len(ticker.jobs) == 1 and (fm.left / "b.txt").exists()


# ------------------------------------------------- OK answers only the question the screen asked

def earlier_yes(fm, ticker):
    """A copy asked and answered "Yes" before: the box's response() says "Yes" from then on."""
    (fm.left / "done.txt").write_text("x")
    fm.screen.doRefresh()
    fm.select("done.txt")
    fm.pick("copy")
    fm.answer(yes=True)
    fm.host.run_until(lambda: not ticker.isWorking and (fm.right / "done.txt").exists(), timeout=8)
    del ticker.jobs[:]


def busy_notice(fm, ticker):
    fm.select("a.txt")
    ticker.isWorking = True                       # another transfer runs
    fm.pick("delete")
    return "There is already one active instance. Please wait to finish first."


def mounted_root_notice(fm, ticker):
    fm.cd("left", "/")
    fm.select("/proc/")
    fm.pick("move")
    return "It's a root folder of mounted service. You can't delete or move!\n" \
           "If you still want to remove go to 'List of storage devices' and choose 'Remove Source'."


def delete_left_with_exit_then_about(fm, ticker):
    fm.select("a.txt")
    fm.pick("delete")
    assert fm.last_box["YesNo"]
    fm.host.press("cancel")                       # EXIT while the choice is on "Yes"
    assert not fm.box.Shown and fm.screen.popup_response1 == "delete"
    fm.host.press("blue")                         # About
    return fm.last_box["message"]


def install_left_with_exit_then_about(fm, ticker):
    (fm.left / "tool.ipk").write_text("package")
    fm.screen.doRefresh()
    fm.show(str(fm.left) + "/", "tool.ipk")
    fm.open_selected()
    assert fm.screen.popup_response1 == "install_ipk" and fm.last_box["YesNo"]
    fm.host.press("cancel")
    fm.host.press("blue")
    return fm.last_box["message"]


@pytest.mark.parametrize("road", [busy_notice, mounted_root_notice, delete_left_with_exit_then_about,
                                  install_left_with_exit_then_about])
def test_ok_on_a_box_that_asks_nothing_carries_out_nothing(fm, tree, ticker, monkeypatch, road):
    from Plugins.SystemPlugins.FileManagerZEL.pack import packinstall
    tree(fm.left, {"a.txt": "keep"})
    earlier_yes(fm, ticker)
    # From here the hand-over is what is looked at: no job may touch a mounted system folder.
    monkeypatch.setattr(ticker, "run_job", lambda *job: None)
    installs = len(packinstall.made)
    message = road(fm, ticker)
    assert fm.box.Shown and fm.last_box["message"] == message and not fm.last_box["YesNo"]
    assert fm.box.response() == "Yes"             # the answer of the earlier question
    fm.answer(yes=True)
    fm.host.run(1.2)
    assert ticker.jobs == [] and len(packinstall.made) == installs and not fm.box.Shown
    assert (fm.left / "a.txt").read_text() == "keep"
