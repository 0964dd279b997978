"""The plug-in's file-information overlay: start(filename, useWebInfo, extension) shows the
item's size, permissions, owner and times; stop() hides it."""
import os
import pwd
import grp
import stat
import time

from Components.ActionMap import ActionMap
from Components.Label import Label
from Components.ScrollLabel import ScrollLabel
from Screens.Screen import Screen

from . import _


class FileInfo(Screen):
    skin = """<screen name="FileInfo" position="center,center" size="1200,700" title="File information" zPosition="10">
        <widget name="title" position="20,10" size="1160,50" font="Regular;34" />
        <widget name="info" position="20,70" size="1160,600" font="Regular;28" />
    </screen>"""

    def __init__(self, session):
        Screen.__init__(self, session)
        self["title"] = Label("")
        self["info"] = ScrollLabel("")
        self["actions"] = ActionMap(["DirectionActions"], {
            "up": self["info"].pageUp,
            "down": self["info"].pageDown,
        }, -3)
        self.started = []
        self.onLayoutFinish.append(self.hide)

    def start(self, filename, useWebInfo, extension):
        self.started.append((filename, useWebInfo, extension))
        self["title"].setText(os.path.basename(filename) or filename)
        self["info"].setText(self.describe(filename))
        self.show()

    @staticmethod
    def describe(filename):
        try:
            st = os.lstat(filename)
        except OSError as e:
            return _("Cannot read") + ": " + str(e)
        try:
            owner = pwd.getpwuid(st.st_uid).pw_name
        except KeyError:
            owner = str(st.st_uid)
        try:
            group = grp.getgrgid(st.st_gid).gr_name
        except KeyError:
            group = str(st.st_gid)
        lines = [
            _("Path") + ": " + filename,
            _("Type") + ": " + (_("Folder") if stat.S_ISDIR(st.st_mode) else _("Link") if stat.S_ISLNK(st.st_mode) else _("File")),
            _("Size") + ": %d" % st.st_size,
            _("Permissions") + ": " + stat.filemode(st.st_mode) + " (%o)" % stat.S_IMODE(st.st_mode),
            _("Owner") + ": %s:%s" % (owner, group),
            _("Modified") + ": " + time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(st.st_mtime)),
        ]
        return "\n".join(lines)

    def stop(self):
        self.hide()
