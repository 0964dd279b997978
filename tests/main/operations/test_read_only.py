"""Refusals on a read-only folder: a read-only bind mount inside a private mount namespace (the
tests run as root, for whom permission bits do not refuse a write)."""
import json

# The child's start: the host and the driving helpers of the shared test package.
PRELUDE = r'''
import json, os, subprocess, sys
import standin
from support.file_manager import open_fm
from support.host import Host
'''

CHILD = PRELUDE + r'''
ro, rw, remotes = %(ro)r, %(rw)r, %(remotes)r
subprocess.run(["mount", "--bind", ro, ro], check=True)
subprocess.run(["mount", "-o", "remount,bind,ro", ro], check=True)
subprocess.run(["mount", "--bind", os.path.dirname(remotes), os.path.dirname(remotes)], check=True)
subprocess.run(["mount", "-o", "remount,bind,ro", os.path.dirname(remotes)], check=True)
host = Host(standin.reset())
from Plugins.SystemPlugins.FileManagerZEL import ticker, FileList

out = {}

def attempt(label, left, right, select, key, yes=True):
    fm = open_fm(host, left, right, remotes)
    fm.select(select)
    fm.screen.ZELdialogPopUpMenuStart(rows=1, text_in_rows=[("x", key)])
    fm.choose(key)
    first = fm.last_box and dict(fm.last_box)
    if yes and first and first["YesNo"]:
        fm.answer(yes=True)
    after = dict(fm.last_box) if fm.last_box else None
    shown = fm.box.Shown
    # OK on the error box only closes it.
    if shown:
        fm.answer(yes=True)
    host.run(1.3)
    out[label] = {"box": after, "shown_after_yes": shown, "jobs": len(ticker.jobs), "closed": not fm.box.Shown,
                  "pending": fm.screen.popup_response1}
    fm.screen.close()
    host.run_pending()

attempt("copy", rw, ro, "f.txt", "copy")
attempt("move", rw, ro, "f.txt", "move")
attempt("move_src", ro, rw, "g.txt", "move")
attempt("delete", ro, rw, "g.txt", "delete")
attempt("rename", ro, rw, "g.txt", "rename", yes=False)
attempt("mkdir", ro, rw, "g.txt", "make_new_folder", yes=False)
attempt("chmod", ro, rw, "g.txt", "777", yes=False)
FileList.set_devices(["/media/Docs/"])
fm = open_fm(host, rw, rw, remotes)
fm.cd("left", None)
fm.select("/media/Docs/")
fm.screen.popup_response1 = "remove_source"
fm.screen.ZELdialogStart(-1, "Confirm", "remove?", YesNo=True)
fm.answer(yes=True)
out["remove_source"] = {"box": dict(fm.last_box), "shown": fm.box.Shown, "text": open(remotes).read()}
print("RESULT" + json.dumps(out))
'''


def test_read_only_refusals(run_isolated, tmp_path):
    ro = tmp_path / "ro folder"
    rw = tmp_path / "rw folder"
    etc = tmp_path / "etc rclone"
    for d in (ro, rw, etc):
        d.mkdir()
    (rw / "f.txt").write_text("f")
    (ro / "g.txt").write_text("g")
    remotes = etc / "rclone.conf"
    remotes.write_text("[Docs]\ntype = webdav\n\n[Keep]\ntype = http\n\n")
    code = CHILD % {"ro": str(ro), "rw": str(rw), "remotes": str(remotes)}
    r = run_isolated(code, timeout=120)
    assert r.returncode == 0, r.stdout + r.stderr
    out = json.loads(r.stdout.split("RESULT", 1)[1])
    expected = {
        "copy": "Destination folder is read-only.",
        "move": "Source or destination folder is read-only.",
        "move_src": "Source or destination folder is read-only.",
        "delete": "Source folder is read-only.",
        "rename": "Source folder is read-only.",
        "mkdir": "Source folder is read-only.",
        "chmod": "File or folder is read-only.",
    }
    for label, message in expected.items():
        got = out[label]
        assert (got["box"]["title"], got["box"]["message"], got["box"]["YesNo"]) == ("Error", message, False), label
        assert got["jobs"] == 0 and got["closed"], label
    # The error took the question's place, and OK on it did not carry out the copy.
    assert out["copy"]["shown_after_yes"] and out["copy"]["pending"] == ""
    assert (rw / "f.txt").exists() and (ro / "g.txt").read_text() == "g" and not list(ro.iterdir())[1:]
    # A remotes file that cannot be written is left as it was, with an error box.
    rs = out["remove_source"]
    assert rs["box"]["title"] == "Error" and rs["box"]["message"].startswith("The remotes file could not be changed.")
    assert rs["shown"] and rs["text"] == "[Docs]\ntype = webdav\n\n[Keep]\ntype = http\n\n"
    assert remotes.read_text() == "[Docs]\ntype = webdav\n\n[Keep]\ntype = http\n\n"


MOUNTED_RENAME = PRELUDE + r'''
left, right, mnt = %(left)r, %(right)r, %(mnt)r
subprocess.run(["mount", "--bind", mnt, mnt], check=True)
host = Host(standin.reset())
fm = open_fm(host, left, right, %(remotes)r)
fm.select(mnt + "/")
fm.screen.ZELdialogPopUpMenuStart(rows=1, text_in_rows=[("x", "rename")])
fm.choose("rename")
host.current.setText("renamed")
host.press("save")
host.run_pending()
print("RESULT" + json.dumps({"box": fm.last_box, "selected": fm.active.getFilename(),
                             "exists": os.path.isdir(mnt)}))
'''


def test_rename_of_a_mount_point_is_refused_and_the_cursor_stays(run_isolated, tmp_path):
    left, right = tmp_path / "left", tmp_path / "right"
    mnt = left / "mounted"
    for d in (left, right, mnt):
        d.mkdir()
    (left / "a.txt").write_text("a")
    code = MOUNTED_RENAME % {"left": str(left), "right": str(right), "mnt": str(mnt),
                             "remotes": str(tmp_path / "rclone.conf")}
    r = run_isolated(code, timeout=60)
    assert r.returncode == 0, r.stdout + r.stderr
    out = json.loads(r.stdout.split("RESULT", 1)[1])
    assert (out["box"]["title"], out["box"]["message"]) == ("Error", "Not allowed on mounted folder/drive.")
    assert out["exists"] and out["selected"] == str(mnt) + "/" and not (left / "renamed").exists()
