from Components.GUIComponent import GUIComponent
from enigma import eWidget, eLabel, ePoint, eSize
from standin.state import state as _state


class _ScrollWidget(eWidget):
    pass


class ScrollLabel(GUIComponent):
    """PLi ScrollLabel(text="", showscrollbar=True); ATV has no showscrollbar. The text is
    kept as lines; a page is the widget height divided by the line height (font size + 8).
    `top_line` is the first line shown."""
    GUI_WIDGET = _ScrollWidget

    def __init__(self, text="", showscrollbar=True):
        GUIComponent.__init__(self)
        self.message = text
        self.showscrollbar = showscrollbar
        self.top_line = 0
        self.onSelectionChanged = []

    def __getattribute__(self, name):
        if name == "text" and _state.family != "atv":
            raise AttributeError("'ScrollLabel' object has no attribute 'text'")
        return GUIComponent.__getattribute__(self, name)

    @property
    def text(self):
        return self.message

    def _lines(self):
        return self.message.split("\n") if self.message else []

    def page_lines(self):
        if self.instance is None:
            return 0
        return max(1, self.instance.size().height() // (self.instance.font_size + 8))

    def _max_top(self):
        return max(0, len(self._lines()) - self.page_lines())

    def setText(self, text, showBottom=False):
        self.message = text
        self.top_line = self._max_top() if (showBottom and self.instance is not None) else 0

    def appendText(self, text, showBottom=True):
        self.setText((self.message or "") + text, showBottom)

    def getText(self):
        return self.message

    def isNavigationNeeded(self):
        return self.instance is not None and len(self._lines()) > self.page_lines()

    def pageUp(self):
        if self.isNavigationNeeded():
            self.top_line = max(0, self.top_line - self.page_lines())

    def pageDown(self):
        if self.isNavigationNeeded():
            self.top_line = min(self._max_top(), self.top_line + self.page_lines())

    def homePage(self):
        self.top_line = 0

    def endPage(self):
        self.top_line = self._max_top()

    lastPage = endPage

    def isAtLastPage(self):
        return self.top_line >= self._max_top()

    def visible_text(self):
        n = self.page_lines()
        return "\n".join(self._lines()[self.top_line:self.top_line + n])
