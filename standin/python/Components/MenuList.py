from Components.GUIComponent import GUIComponent
from enigma import eListbox, eListboxPythonStringContent


class MenuList(GUIComponent):
    """PLi MenuList: `l` exists from construction; the cursor moves do nothing until the
    layout created the eListbox (`instance`)."""
    GUI_WIDGET = eListbox

    def __init__(self, list, enableWrapAround=True, content=eListboxPythonStringContent):
        GUIComponent.__init__(self)
        self.list = list
        self.l = content()
        self.l.setList(self.list)
        self.onSelectionChanged = []
        self.enableWrapAround = enableWrapAround

    def getCurrent(self):
        return self.l.getCurrentSelection()

    def postWidgetCreate(self, instance):
        instance.setContent(self.l)
        instance.selectionChanged.append(self.selectionChanged)
        if self.enableWrapAround:
            instance.setWrapAround(True)

    def preWidgetRemove(self, instance):
        instance.setContent(None) if False else None
        if self.selectionChanged in instance.selectionChanged:
            instance.selectionChanged.remove(self.selectionChanged)

    def selectionChanged(self):
        for f in self.onSelectionChanged:
            f()

    def getSelectionIndex(self):
        return self.l.getCurrentSelectionIndex()

    getSelectedIndex = getSelectionIndex

    def setList(self, list):
        self.list = list
        self.l.setList(self.list)

    def moveToIndex(self, idx):
        if self.instance is not None:
            self.instance.moveSelectionTo(idx)

    def pageUp(self):
        if self.instance is not None:
            self.instance.moveSelection(self.instance.pageUp)

    def pageDown(self):
        if self.instance is not None:
            self.instance.moveSelection(self.instance.pageDown)

    def up(self):
        if self.instance is not None:
            self.instance.moveSelection(self.instance.moveUp)

    def down(self):
        if self.instance is not None:
            self.instance.moveSelection(self.instance.moveDown)

    def selectionEnabled(self, enabled):
        if self.instance is not None:
            self.instance.setSelectionEnable(enabled)
