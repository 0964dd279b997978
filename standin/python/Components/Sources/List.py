from Components.Sources.Source import Source


class List(Source):
    """A list source. As if a renderer were connected: `current` is list[index]."""

    def __init__(self, list=[], enableWrapAround=False, item_height=25, fonts=[]):
        Source.__init__(self)
        self.__list = list
        self.onSelectionChanged = []
        self.onListUpdated = []
        self.item_height = item_height
        self.fonts = fonts
        self.enableWrapAround = enableWrapAround
        self.__index = 0
        self.__style = "default"

    def setList(self, list):
        self.__list = list
        if self.__index >= len(list):
            self.__index = max(0, len(list) - 1)
        self.changed((self.CHANGED_ALL,))
        for fn in self.onListUpdated:
            fn()

    list = property(lambda self: self.__list, setList)

    def updateList(self, list):
        assert len(list) == len(self.__list)
        self.__list = list
        self.changed((self.CHANGED_ALL,))

    def modifyEntry(self, index, data):
        self.__list[index] = data
        self.changed((self.CHANGED_SPECIFIC, index))

    def entry_changed(self, index):
        self.changed((self.CHANGED_SPECIFIC, index))

    def count(self):
        return len(self.__list)

    def getCurrent(self):
        if 0 <= self.__index < len(self.__list):
            return self.__list[self.__index]
        return None

    current = property(getCurrent)

    def getIndex(self):
        return self.__index

    def setIndex(self, index):
        if self.__list:
            index = min(max(0, int(index)), len(self.__list) - 1)
        else:
            index = 0
        if index != self.__index:
            self.__index = index
            for fn in self.onSelectionChanged:
                fn()

    setCurrentIndex = setIndex
    index = property(getIndex, setIndex)

    def getSelectedIndex(self):
        return self.__index

    def selectNext(self):
        if self.__index + 1 >= len(self.__list):
            if self.enableWrapAround:
                self.setIndex(0)
        else:
            self.setIndex(self.__index + 1)

    def selectPrevious(self):
        if self.__index == 0:
            if self.enableWrapAround:
                self.setIndex(len(self.__list) - 1)
        else:
            self.setIndex(self.__index - 1)

    def up(self):
        self.selectPrevious()

    def down(self):
        self.selectNext()

    def pageUp(self):
        self.setIndex(max(0, self.__index - 10))

    def pageDown(self):
        self.setIndex(min(len(self.__list) - 1, self.__index + 10))

    def getStyle(self):
        return self.__style

    def setStyle(self, style):
        self.__style = style
        self.changed((self.CHANGED_SPECIFIC, "style"))

    style = property(getStyle, setStyle)
