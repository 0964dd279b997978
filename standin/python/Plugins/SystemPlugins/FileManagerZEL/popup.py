"""The plug-in's pop-up list overlay.

start(rows, text_in_rows, height, width, pos_left, pos_top, width_offset): rows are
(label, key) pairs, ("", "") a separator that the cursor skips. width "auto" fits the longest
label (text measurement) plus width_offset; "center" centres on the desktop. response() gives
(label, key, label) of the chosen row. Every start is recorded in `history` (for tests)."""
from Components.ActionMap import ActionMap
from Components.MenuList import MenuList
from Screens.Screen import Screen
from enigma import ePoint, eSize, getDesktop
from standin.state import state as _state


class ZELpopUpMenu(Screen):
    skin = """<screen name="ZELpopUpMenu" position="0,0" size="600,600" title="" zPosition="10">
        <widget name="list" position="0,0" size="600,600" itemHeight="60" />
    </screen>"""

    def __init__(self, session):
        Screen.__init__(self, session)
        self.rows = []
        self["list"] = MenuList([], enableWrapAround=True)
        self["actions"] = ActionMap(["DirectionActions"], {
            "up": self.up,
            "down": self.down,
        }, -3)
        self.history = []
        self.geometry = None
        self.onLayoutFinish.append(self.hide)

    @staticmethod
    def _is_separator(row):
        return tuple(row[:2]) == ("", "")

    def start(self, rows=1, text_in_rows=[], height=60, width=0, pos_left=0, pos_top=0, width_offset=0):
        self.history.append({"rows": rows, "text_in_rows": list(text_in_rows), "height": height, "width": width,
                             "pos_left": pos_left, "pos_top": pos_top, "width_offset": width_offset})
        self.rows = list(text_in_rows)
        self["list"].setList([(r[0],) + tuple(r[1:]) for r in self.rows])
        desk = getDesktop(0).size()
        if width == "auto":
            w = max([_state.text_measure(str(r[0]), 28) for r in self.rows] or [0]) + int(width_offset)
        else:
            w = int(width) + int(width_offset)
        h = int(height) * max(1, len(self.rows))
        x = (desk.width() - w) // 2 if pos_left == "center" else int(pos_left)
        y = (desk.height() - h) // 2 if pos_top == "center" else int(pos_top)
        self.geometry = (x, y, w, h)
        if self.instance is not None:
            self.instance.move(ePoint(x, y))
            self.instance.resize(eSize(w, h))
            li = self["list"].instance
            li.resize(eSize(w, h))
            li.setItemHeight(int(height))
        index = 0
        while index < len(self.rows) and self._is_separator(self.rows[index]):
            index += 1
        self["list"].moveToIndex(min(index, max(0, len(self.rows) - 1)))
        self.show()

    def _step(self, delta):
        n = len(self.rows)
        if not n:
            return
        i = self["list"].getSelectionIndex()
        for _ in range(n):
            i = (i + delta) % n
            if not self._is_separator(self.rows[i]):
                break
        self["list"].moveToIndex(i)

    def up(self):
        self._step(-1)

    def down(self):
        self._step(1)

    def response(self):
        i = self["list"].getSelectionIndex()
        if 0 <= i < len(self.rows):
            label, key = self.rows[i][0], self.rows[i][1]
            return (label, key, label)
        return ("", "", "")

    def stop(self):
        self.hide()
