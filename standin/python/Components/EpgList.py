"""The host's programme-guide list. Only the single-service mode is filled here; the events come
from the stand-in's guide data (enigma.eEPGCache)."""
from Components.GUIComponent import GUIComponent
from enigma import RowsContent, eListbox

# Guide types (both families share these numbers; the higher ones are ATV's).
EPG_TYPE_SINGLE = 0
EPG_TYPE_MULTI = 1
EPG_TYPE_SIMILAR = 2
EPG_TYPE_ENHANCED = 3
EPG_TYPE_INFOBAR = 4
EPG_TYPE_GRAPH = 5
EPG_TYPE_INFOBARGRAPH = 7
EPG_TYPE_VERTICAL = 8


class EPGList(GUIComponent):
    # The rows and the cursor are kept here; the widget only stands for the on-screen list.
    GUI_WIDGET = eListbox

    def __init__(self, type=EPG_TYPE_SINGLE, selChangedCB=None, timer=None, *args, **kwargs):
        GUIComponent.__init__(self)
        self.type = type
        self.timer = timer
        self.onSelChanged = []
        if selChangedCB is not None:
            self.onSelChanged.append(selChangedCB)
        self.service = None       # the ServiceReference last filled
        self.events = []
        self.index = 0
        self.recalculated = 0     # recalcEntrySize calls (for tests)

    def postWidgetCreate(self, instance):
        # The list widget moves the cursor kept here (the remote's keys on a shown guide list).
        instance.setContent(RowsContent(lambda: self.events, lambda: self.index, self._set_index))
        instance.selectionChanged.append(self.selectionChanged)

    def _set_index(self, index):
        self.index = index

    def recalcEntrySize(self):
        self.recalculated += 1

    def selectionChanged(self):
        for fn in list(self.onSelChanged):
            fn()

    def fillSingleEPG(self, service):
        from enigma import eEPGCache
        self.service = service
        self.events = eEPGCache.getInstance().eventsOf(service.ref)
        self.index = 0
        self.selectionChanged()

    def getCurrent(self):
        """(event, ServiceReference) of the selected row; (None, None) without rows."""
        if not self.events or not 0 <= self.index < len(self.events):
            return (None, None)
        return (self.events[self.index], self.service)

    def getCurrentIndex(self):
        return self.index

    def moveToIndex(self, index):
        if self.events:
            self.index = max(0, min(int(index), len(self.events) - 1))
            self.selectionChanged()

    def moveUp(self):
        self.moveToIndex(self.index - 1)

    def moveDown(self):
        self.moveToIndex(self.index + 1)

    def count(self):
        return len(self.events)
