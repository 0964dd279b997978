"""Settings of the file-manager plug-in: names, paths and the section filemanagerzel."""
import os

from Components.ActionMap import ActionMap
from Components.ConfigList import ConfigListScreen
from Components.Label import Label
from Components.config import (config, ConfigSubsection, ConfigDirectory, ConfigYesNo, ConfigSelection,
                               getConfigListEntry)
from Screens.Screen import Screen

from . import _

_PLUGIN_NAME = "FileManagerZEL"
# The installed plug-in's folder, ending in "/": the skin files are below it.
# $STANDIN_FM_PLUGIN_PATH points it elsewhere (e.g. a copy without one of the skin files).
_PLUGIN_PATH = os.environ.get("STANDIN_FM_PLUGIN_PATH") or (os.path.dirname(os.path.abspath(__file__)) + "/")
_PLUGIN_VERSION = "2.6"
_GODINA = "2026"
_PLUGIN_DESCRIPTION = "Two-pane file manager"
_FAV_FILE = "/etc/enigma2/filemanagerzel_favorites.cfg"
_FOLDER_NAME = "FileManagerZEL"
_RCLONE_CONFIG = "/etc/rclone/rclone.conf"

PLAYER_CHOICES = [("1", "DVB (1)"), ("4097", "GStreamer (4097)"), ("5001", "ExtPlayer3 (5001)"), ("5002", "ExtEplayer3 (5002)")]

config.plugins.filemanagerzel = ConfigSubsection()
config.plugins.filemanagerzel.LeftPath = ConfigDirectory(default="/home/root/")
config.plugins.filemanagerzel.RightPath = ConfigDirectory(default="/home/root/")
config.plugins.filemanagerzel.truncatePath = ConfigYesNo(default=True)
config.plugins.filemanagerzel.savePositonOnList = ConfigYesNo(default=True)
config.plugins.filemanagerzel.showstatusinplayer = ConfigYesNo(default=False)
config.plugins.filemanagerzel.TSplayer = ConfigSelection(default="1", choices=PLAYER_CHOICES)
config.plugins.filemanagerzel.player = ConfigSelection(default="4097", choices=PLAYER_CHOICES)
config.plugins.filemanagerzel.usePTN = ConfigYesNo(default=True)
config.plugins.filemanagerzel.makeBackupFileOnEdit = ConfigYesNo(default=True)
config.plugins.filemanagerzel.stretchImages = ConfigYesNo(default=False)

opened = []   # settings screens made (for tests)


class ZELconfig(ConfigListScreen, Screen):
    skin = """<screen name="ZELconfig" position="center,center" size="1200,700" title="FileManagerZEL settings">
        <widget name="config" position="20,20" size="1160,600" itemHeight="50" />
        <widget name="key_green" position="20,640" size="300,40" font="Regular;28" />
    </screen>"""

    def __init__(self, session):
        Screen.__init__(self, session)
        opened.append(self)
        s = config.plugins.filemanagerzel
        lst = [getConfigListEntry(_("Truncate path"), s.truncatePath),
               getConfigListEntry(_("Save position on list"), s.savePositonOnList),
               getConfigListEntry(_("Show status in player"), s.showstatusinplayer),
               getConfigListEntry(_("Player for TS files"), s.TSplayer),
               getConfigListEntry(_("Player"), s.player),
               getConfigListEntry(_("Use PTN"), s.usePTN),
               getConfigListEntry(_("Backup file on edit"), s.makeBackupFileOnEdit),
               getConfigListEntry(_("Stretch images"), s.stretchImages)]
        ConfigListScreen.__init__(self, lst, session=session)
        self["key_green"] = Label(_("Save"))
        self["actions"] = ActionMap(["OkCancelActions", "ColorActions"], {
            "green": self.keySave, "ok": self.keySave, "cancel": self.keyCancel}, -2)
        self.setTitle(_PLUGIN_NAME + " " + _("settings"))
