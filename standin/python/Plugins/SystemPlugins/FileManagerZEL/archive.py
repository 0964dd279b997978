"""The plug-in's archive-content overlay: start(filename, mode) lists the archive's members
(zip and tar forms read directly; others through 7za/unrar when installed); stop() hides it."""
import subprocess
import tarfile
import zipfile

from Components.ActionMap import ActionMap
from Components.Label import Label
from Components.ScrollLabel import ScrollLabel
from Screens.Screen import Screen

from . import _


class ArchiveViewer(Screen):
    skin = """<screen name="ArchiveViewer" position="center,center" size="1200,800" title="Archive" zPosition="10">
        <widget name="title" position="20,10" size="1160,50" font="Regular;34" />
        <widget name="content" position="20,70" size="1160,700" font="Regular;26" />
    </screen>"""

    def __init__(self, session):
        Screen.__init__(self, session)
        self["title"] = Label("")
        self["content"] = ScrollLabel("")
        self["actions"] = ActionMap(["DirectionActions"], {
            "up": self["content"].pageUp,
            "down": self["content"].pageDown,
        }, -3)
        self.started = []
        self.onLayoutFinish.append(self.hide)

    def start(self, filename, mode):
        self.started.append((filename, mode))
        self["title"].setText(filename)
        self["content"].setText(self.members(filename))
        self.show()

    @staticmethod
    def members(filename):
        try:
            if zipfile.is_zipfile(filename):
                with zipfile.ZipFile(filename) as z:
                    return "\n".join(z.namelist())
            if tarfile.is_tarfile(filename):
                with tarfile.open(filename) as t:
                    return "\n".join(t.getnames())
            out = subprocess.run(["7za", "l", "-ba", filename], capture_output=True, text=True, timeout=60)
            if out.returncode == 0:
                return out.stdout
        except Exception as e:
            return _("Cannot read the archive") + ": " + str(e)
        return _("Cannot read the archive")

    def stop(self):
        self.hide()
