from Components.GUIComponent import GUIComponent
from enigma import ePixmap


class Pixmap(GUIComponent):
    GUI_WIDGET = ePixmap

    def setPixmap(self, ptr):
        # as in the host: no check, so this fails before the layout made the widget
        self.instance.setPixmap(ptr)

    def getSize(self):
        s = self.instance.size()
        return s.width(), s.height()


class PixmapConditional(Pixmap):
    def __init__(self, withTimer=True):
        Pixmap.__init__(self)


class MovingPixmap(Pixmap):
    pass


class MultiPixmap(Pixmap):
    def __init__(self):
        Pixmap.__init__(self)
        self.pixmaps = []
        self.pixmap_num = None

    def setPixmapNum(self, x):
        self.pixmap_num = x
