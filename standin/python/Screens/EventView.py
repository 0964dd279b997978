"""The host's event view. The base class is a mixin of the two screens; how its constructor is
called differs between the families (standin_use_family switches the stand-in's classes):

- PLi: EventViewBase(event, Ref, callback=None, similarEPGCB=None, parent=None) (its screens
  name them `Event` and `Ref`), and the screens pass all five on by position (so `parent` is
  one value more than the plug-ins' hooks list);
- ATV: EventViewBase(event, serviceRef, callback=None, similarEPGCB=None), and the screens pass
  the call-backs by name.
"""
from Components.ActionMap import ActionMap
from Components.Label import Label
from Components.ScrollLabel import ScrollLabel
from Components.Sources.Event import Event as EventSource
from Components.Sources.ServiceEvent import ServiceEvent
from Screens.Screen import Screen
from standin.state import state as _state


class EventViewBase:
    def _setup(self, event, ref, callback, similarEPGCB, received):
        # What the host constructor received, for tests: {"event": ..., "Ref": ..., ...}.
        self.host_args = received
        self.event = event
        self.currentService = ref
        self.cbFunc = callback
        self.similarEPGCB = similarEPGCB
        self["Event"] = EventSource()
        self["Service"] = ServiceEvent()
        self["epg_description"] = ScrollLabel()
        self["FullDescription"] = ScrollLabel()
        self["datetime"] = Label()
        self["channel"] = Label()
        self["duration"] = Label()
        self["epgactions"] = ActionMap(["EventViewActions"], {
            "prevEvent": self.prevEvent,
            "nextEvent": self.nextEvent,
            "pageUp": self.pageUp,
            "pageDown": self.pageDown,
        })
        self["actions"] = ActionMap(["OkCancelActions"], {"cancel": self.close, "ok": self.close}, -1)
        self.onShown.append(self.onCreate)

    def _pli_init(self, event, Ref, callback=None, similarEPGCB=None, parent=None):
        EventViewBase._setup(self, event, Ref, callback, similarEPGCB,
                             dict(event=event, Ref=Ref, callback=callback, similarEPGCB=similarEPGCB, parent=parent))

    def _atv_init(self, event, serviceRef, callback=None, similarEPGCB=None):
        EventViewBase._setup(self, event, serviceRef, callback, similarEPGCB,
                             dict(event=event, serviceRef=serviceRef, callback=callback, similarEPGCB=similarEPGCB))

    def onCreate(self):
        self.setService(self.currentService)
        self.setEvent(self.event)

    def setService(self, service):
        self.currentService = service
        if service is not None:
            self["Service"].newService(service.ref)
            self["channel"].setText(service.getServiceName())

    def setEvent(self, event):
        self.event = event
        self["Event"].newEvent(event)
        if event is not None:
            self["epg_description"].setText(event.getShortDescription() or "")
            self["FullDescription"].setText(event.getExtendedDescription() or "")

    def prevEvent(self):
        if self.cbFunc is not None:
            self.cbFunc(self.setEvent, self.setService, -1)

    def nextEvent(self):
        if self.cbFunc is not None:
            self.cbFunc(self.setEvent, self.setService, +1)

    def pageUp(self):
        self["epg_description"].pageUp()

    def pageDown(self):
        self["epg_description"].pageDown()


class EventViewSimple(Screen, EventViewBase):
    def _pli_init(self, session, Event, Ref, callback=None, similarEPGCB=None, parent=None):
        Screen.__init__(self, session, parent)
        self.skinName = "EventView"
        EventViewBase.__init__(self, Event, Ref, callback, similarEPGCB, parent)

    def _atv_init(self, session, event, serviceRef, callback=None, similarEPGCB=None, singleEPGCB=None,
                  multiEPGCB=None, skin="EventViewSimple"):
        Screen.__init__(self, session)
        self.skinName = [skin, "EventView"]
        EventViewBase.__init__(self, event, serviceRef, callback=callback, similarEPGCB=similarEPGCB)


class EventViewEPGSelect(Screen, EventViewBase):
    def _pli_init(self, session, Event, Ref, callback=None, singleEPGCB=None, multiEPGCB=None, similarEPGCB=None,
                  parent=None):
        Screen.__init__(self, session, parent)
        self.skinName = "EventView"
        self.singleEPGCB, self.multiEPGCB = singleEPGCB, multiEPGCB
        EventViewBase.__init__(self, Event, Ref, callback, similarEPGCB, parent)

    def _atv_init(self, session, event, serviceRef, callback=None, singleEPGCB=None, multiEPGCB=None,
                  similarEPGCB=None, skinName=None):
        Screen.__init__(self, session)
        self.skinName = [skinName or "EventViewEPGSelect", "EventView"]
        self.singleEPGCB, self.multiEPGCB = singleEPGCB, multiEPGCB
        EventViewBase.__init__(self, event, serviceRef, callback=callback, similarEPGCB=similarEPGCB)


_CLASSES = (EventViewBase, EventViewSimple, EventViewEPGSelect)


def standin_use_family(family):
    """Gives the classes the constructors of `family` ("pli" or "atv"; the guide-screen families
    "vti" and "plain" build their event view like PLi) and undoes any plug-in's patching."""
    kind = "_atv_init" if family == "atv" else "_pli_init"
    for cls in _CLASSES:
        cls.__init__ = cls.__dict__[kind]
        if "searchReturn" in cls.__dict__:
            delattr(cls, "searchReturn")


standin_use_family(_state.family)
