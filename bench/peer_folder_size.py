"""The plain-Python peer of the file manager's folder size: the "Calculate Size" choice of the
operations pop-up, the worker thread that runs du, and the hand-over of its screen steps (the
wait box closed, the result box opened) to the interface thread."""
import collections
import shlex
import subprocess
import threading
import traceback

FOLDER_SIZE_KEY = "calculate_folder_size"


class InterfaceHandOver:
    """Calls that worker threads hand to the interface thread, run there in order by a repeating
    host timer. The timer runs while workers live and stops once the last has ended and nothing
    waits. start_worker is called on the interface thread, post from any thread."""
    PERIOD_MS = 20

    def __init__(self, eTimer):
        self._eTimer = eTimer
        self._lock = threading.Lock()
        self._calls = collections.deque()
        self._workers = 0
        self._timer = None

    def start_worker(self, body, *args):
        def run():
            try:
                body(*args)
            finally:
                with self._lock:
                    self._workers -= 1

        with self._lock:
            self._workers += 1
        if self._timer is None:
            self._timer = self._eTimer()
            self._timer.callback.append(self._drain)
        if not self._timer.isActive():
            self._timer.start(self.PERIOD_MS, False)
        worker = threading.Thread(target=run, daemon=True)
        worker.start()
        return worker

    def post(self, fn, *args):
        with self._lock:
            self._calls.append((fn, args))

    def _drain(self):
        while True:
            with self._lock:
                if not self._calls:
                    idle = self._workers == 0
                    break
                fn, args = self._calls.popleft()
            try:
                fn(*args)
            except Exception:
                traceback.print_exc()
        if idle:
            self._timer.stop()


def size_text(field):
    for unit in ("K", "M", "G", "T"):
        field = field.replace(unit, " %sB" % unit)
    return field


def first_lines(text, count):
    """The first `count` non-empty lines of du's complaints, without trailing white space."""
    kept = [line.rstrip() for line in text.splitlines() if line.rstrip()]
    return "\n".join(kept[:count])


def calculate_size(main, screen, hand_over):
    """The worker: du -sh on the item, then on the interface thread the wait box closed and the
    result (or du's complaint) shown."""
    _ = main._
    if not screen.__dict__:
        return
    result = subprocess.run("du -sh " + shlex.quote(screen.fajl_ili_folder), shell=True, capture_output=True)
    fields = result.stdout.split()
    complaints = result.stderr.decode("utf-8", "replace")
    if not fields:
        title, message, icon = _("Error"), first_lines(complaints, 5) or _("The size could not be calculated"), "error"
    else:
        title, icon = _("Finished"), "information"
        message = _("The size is") + ": " + size_text(fields[0].decode("utf-8", "replace"))
        complaint = first_lines(complaints, 1)
        if result.returncode != 0 and complaint:
            message += "\n" + complaint
    hand_over.post(show_result, screen, title, message, icon)


def show_result(screen, title, message, icon):
    if not screen.__dict__:
        return
    screen.ZELdialogStop()
    screen.ZELdialogStart(-1, title, message, ikona=icon, red=False, YesNo=False)


def folder_size_choice(main, screen, hand_over):
    """OK on the pop-up row "Calculate Size": the row's key kept as the pending key, the pop-up
    stopped, then (unless a transfer runs) the wait box and the worker."""
    _ = main._
    key = screen.cacheDialogPopUP.response()[1].lower()
    screen.popup_response1 = key
    screen.ZELdialogPopUpMenuStop()
    if key != FOLDER_SIZE_KEY:
        raise ValueError("the peer carries out only the folder size, not %r" % key)
    if main.ticker.isWorking:
        screen.ZELdialogStart(-1, _("Notification"), _("There is already one active instance. Please wait to finish first."),
                              ikona="information", red=False, YesNo=False)
        return None
    pane = screen.ACTIVE_LIST
    if screen.SOURCELIST.canDescent():
        screen.fajl_ili_folder = pane.getFilename()
    else:
        screen.fajl_ili_folder = pane.getCurrentDirectory() + pane.getFilename()
    screen.ZELdialogStart(-1, _("Calculating"),
                          _("Please wait") + "...\n" + _("This may take some time if you running from the root folder "
                                                          "or if it has a lot of smaller files."),
                          ikona="animation", red=False, YesNo=False)
    return hand_over.start_worker(calculate_size, main, screen, hand_over)
