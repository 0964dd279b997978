from Components.ActionMap import NumberActionMap
from Components.Input import Input
from Components.Label import Label
from Components.Sources.StaticText import StaticText
from Screens.Screen import Screen

VKB_DONE_ICON, VKB_ENTER_ICON, VKB_OK_ICON, VKB_SAVE_ICON, VKB_SEARCH_ICON, VKB_DONE_TEXT, VKB_ENTER_TEXT, VKB_OK_TEXT, VKB_SAVE_TEXT, VKB_SEARCH_TEXT = range(10)


class VirtualKeyBoard(Screen):
    """PLi VirtualKeyBoard: `title` is the prompt; the window title is "Virtual keyboard".
    save/ok closes with the text, cancel with None. Tests (and the runner's "type") put the
    text in with setText(text), then press "save" or "ok"."""
    skin = """<screen name="VirtualKeyBoard" position="center,center" size="1200,400" title="Virtual keyboard">
        <widget name="prompt" position="20,20" size="1160,50" font="Regular;30" />
        <widget source="text" render="Label" position="20,90" size="1160,60" font="Regular;34" />
    </screen>"""

    def __init__(self, session, title=_("Virtual KeyBoard Text:"), text="", maxSize=False, visible_width=False,
                 type=Input.TEXT, currPos=None, allMarked=False, style=VKB_ENTER_ICON):
        Screen.__init__(self, session)
        self.setTitle(_("Virtual keyboard"))
        self["prompt"] = Label(title)
        self["text"] = StaticText(text)
        self.maxSize = maxSize
        self["actions"] = NumberActionMap(["OkCancelActions", "SetupActions", "ColorActions"], {
            "ok": self.save,
            "save": self.save,
            "green": self.save,
            "cancel": self.cancel,
            "red": self.cancel,
        }, -2)

    def setText(self, text):
        self["text"].setText(text)

    def getText(self):
        return self["text"].getText()

    def save(self):
        self.close(self["text"].getText())

    def cancel(self):
        self.close(None)


VirtualKeyboard = VirtualKeyBoard
