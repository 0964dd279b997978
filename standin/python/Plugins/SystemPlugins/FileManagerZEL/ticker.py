"""The plug-in's transfer worker: an overlay whose start() copies, moves or deletes in a
worker thread and returns at once. The module flag `isWorking` is True from start() until the
job has ended.

start(source_folder, target_folder, name, kind, png): `name` is the pane's file name (a bare
file name, or a folder's full path ending "/"); kind is "copy", "copy_folder", "move",
"move_folder", "delete" or "delete_folder". Stand-in hooks: `DELAY` (seconds the worker waits
before the job, to make a transfer slow), `jobs` (every start, in order), `errors` (failures)."""
import os
import shutil
import threading

from Components.Label import Label
from Components.Pixmap import Pixmap
from Screens.Screen import Screen
from standin.loop import loop as _loop

isWorking = False
DELAY = 0.0
jobs = []
errors = []


def _source(source_folder, name):
    if name.startswith("/"):
        return name.rstrip("/") or "/"
    return os.path.join(source_folder or "", name)


def run_job(source_folder, target_folder, name, kind):
    src = _source(source_folder, name)
    if kind in ("copy", "copy_folder"):
        dst = os.path.join(target_folder, os.path.basename(src))
        if os.path.isdir(src):
            shutil.copytree(src, dst, symlinks=True)
        else:
            shutil.copy2(src, dst)
    elif kind in ("move", "move_folder"):
        shutil.move(src, os.path.join(target_folder, os.path.basename(src)))
    elif kind in ("delete", "delete_folder"):
        if os.path.isdir(src) and not os.path.islink(src):
            shutil.rmtree(src)
        else:
            os.remove(src)
    else:
        raise ValueError("unknown transfer kind %r" % (kind,))


class ZELWorkingTicker(Screen):
    skin = """<screen name="ZELWorkingTicker" position="1500,20" size="400,100" title="" zPosition="11">
        <widget name="name" position="90,10" size="300,80" font="Regular;24" />
        <widget name="icon" position="10,10" size="70,70" />
    </screen>"""

    def __init__(self, session):
        Screen.__init__(self, session)
        self["name"] = Label("")
        self["icon"] = Pixmap()
        self.onLayoutFinish.append(self.hide)

    def start(self, source_folder, target_folder, name, kind, png):
        global isWorking
        isWorking = True
        jobs.append((source_folder, target_folder, name, kind, png))
        self["name"].setText(name)
        self.show()
        threading.Thread(target=self._work, args=(source_folder, target_folder, name, kind), name="ticker", daemon=True).start()

    def _work(self, source_folder, target_folder, name, kind):
        global isWorking
        try:
            if DELAY:
                threading.Event().wait(DELAY)
            run_job(source_folder, target_folder, name, kind)
        except Exception as e:
            errors.append(e)
            print("[FileManagerZEL] ticker: %s failed: %s" % (kind, e))
        finally:
            isWorking = False
            _loop.call_from_thread(self._done)

    def _done(self):
        if self.__dict__:
            self.hide()
