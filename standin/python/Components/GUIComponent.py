import skin
from enigma import ePoint, eSize


class GUIComponent:
    """Base of the on-screen components. `instance` is None until the screen's layout
    creates the widget (GUIcreate); visibility set before that is applied then."""
    SORT_NONE = 0

    def __init__(self):
        self.instance = None
        self.onVisibilityChange = []
        self.__visible = 0
        self.visible = 1
        self.skinAttributes = None
        self.deprecationInfo = None

    def execBegin(self):
        pass

    def execEnd(self):
        pass

    def onShow(self):
        pass

    def onHide(self):
        pass

    def destroy(self):
        self.__dict__.clear()

    def applySkin(self, desktop, parent):
        if self.skinAttributes is None:
            return False
        skin.applyAllAttributes(self.instance, desktop, self.skinAttributes, parent)
        return True

    def move(self, x, y=None):
        if y is None:
            y = x.y()
            x = x.x()
        if self.instance:
            self.instance.move(ePoint(int(x), int(y)))

    def resize(self, x, y=None):
        if y is None:
            y = x.height()
            x = x.width()
        self.width, self.height = x, y
        if self.instance:
            self.instance.resize(eSize(int(x), int(y)))

    def setPosition(self, x, y):
        self.move(x, y)

    def getPosition(self):
        p = self.instance.position()
        return p.x(), p.y()

    position = property(getPosition)

    def getWidth(self):
        return self.instance.size().width()

    def getHeight(self):
        return self.instance.size().height()

    def setZPosition(self, z):
        self.instance.setZPosition(z)

    def show(self):
        old = self.__visible
        self.__visible = 1
        if self.instance is not None:
            self.instance.show()
        if old != self.__visible:
            for fn in self.onVisibilityChange:
                fn(True)

    def hide(self):
        old = self.__visible
        self.__visible = 0
        if self.instance is not None:
            self.instance.hide()
        if old != self.__visible:
            for fn in self.onVisibilityChange:
                fn(False)

    def getVisible(self):
        return self.__visible

    def setVisible(self, visible):
        if visible:
            self.show()
        else:
            self.hide()

    visible = property(getVisible, setVisible)

    def GUIcreate(self, parent):
        self.instance = self.createWidget(parent)
        self.postWidgetCreate(self.instance)
        if not self.__visible:
            self.instance.hide()

    def GUIdelete(self):
        self.preWidgetRemove(self.instance)
        self.instance = None

    def postWidgetCreate(self, instance):
        pass

    def preWidgetRemove(self, instance):
        pass

    def createWidget(self, parent):
        return self.GUI_WIDGET(parent)
