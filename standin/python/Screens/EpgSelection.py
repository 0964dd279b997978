"""The host's programme-guide selection screen. Its constructor's parameters differ between the
interface families, and each family's class carries a method the others lack; the stand-in's one
class takes the constructor and the marking method of the family chosen by standin_use_family:

- "vti":   EPGSelection(session, service, zapFunc, eventid, bouquetChangeCB, serviceChangeCB,
           isEPGBar, switchBouquet, EPGNumberZap, togglePiP); marked by `setPiPService`;
- "atv":   EPGSelection(session, service=None, zapFunc, eventid, bouquetChangeCB, serviceChangeCB,
           EPGtype, StartBouquet, StartRef, bouquets); marked by `togglePIG`;
- "pli":   EPGSelection(session, service, zapFunc, eventid, bouquetChangeCB, serviceChangeCB,
           parent); marked by `runPlugin`;
- "plain": EPGSelection(session, service, zapFunc, eventid, bouquetChangeCB, serviceChangeCB);
           none of the three.
Only the single-service guide is built: the list shows the events of `service` (ATV: of
`StartRef` when `service` is None).
"""
from Components.ActionMap import ActionMap
from Components.EpgList import EPG_TYPE_SINGLE, EPGList
from Components.Sources.Event import Event
from Screens.Screen import Screen
from standin.state import state as _state

FAMILIES = ("vti", "atv", "pli", "plain")
_MARKS = {"vti": "setPiPService", "atv": "togglePIG", "pli": "runPlugin"}


def _setPiPService(self, *args):
    return False


def _togglePIG(self):
    self.close("reopengraph")


def _runPlugin(self, plugin):
    plugin(session=self.session, selectedevent=self["list"].getCurrent())


_MARK_FUNCTIONS = {"setPiPService": _setPiPService, "togglePIG": _togglePIG, "runPlugin": _runPlugin}


class EPGSelection(Screen):
    def _setup(self, session, service, zapFunc, **received):
        from ServiceReference import ServiceReference
        Screen.__init__(self, session)
        # What the host constructor received, by parameter name (for tests).
        self.host_args = dict(received, service=service, zapFunc=zapFunc)
        self.type = EPG_TYPE_SINGLE
        self.zapFunc = zapFunc
        self.closeRecursive = False
        self.currentService = ServiceReference(service) if service is not None else None
        self["Event"] = Event()
        self["list"] = EPGList(type=self.type, selChangedCB=self.onSelectionChanged,
                               timer=session.nav.RecordTimer)
        self["actions"] = ActionMap(["EPGSelectActions", "OkCancelActions"], {
            "cancel": self.closeScreen,
            "ok": self.eventSelected,
        }, -1)
        self.onLayoutFinish.append(self.onCreate)

    def _vti_init(self, session, service, zapFunc=None, eventid=None, bouquetChangeCB=None, serviceChangeCB=None,
                  isEPGBar=None, switchBouquet=None, EPGNumberZap=None, togglePiP=False):
        EPGSelection._setup(self, session, service, zapFunc, eventid=eventid, bouquetChangeCB=bouquetChangeCB,
                            serviceChangeCB=serviceChangeCB, isEPGBar=isEPGBar, switchBouquet=switchBouquet,
                            EPGNumberZap=EPGNumberZap, togglePiP=togglePiP)

    def _atv_init(self, session, service=None, zapFunc=None, eventid=None, bouquetChangeCB=None,
                  serviceChangeCB=None, EPGtype=None, StartBouquet=None, StartRef=None, bouquets=None):
        EPGSelection._setup(self, session, service if service is not None else StartRef, zapFunc, eventid=eventid,
                            bouquetChangeCB=bouquetChangeCB, serviceChangeCB=serviceChangeCB, EPGtype=EPGtype,
                            StartBouquet=StartBouquet, StartRef=StartRef, bouquets=bouquets)
        self.host_args["service"] = service

    def _pli_init(self, session, service, zapFunc=None, eventid=None, bouquetChangeCB=None, serviceChangeCB=None,
                  parent=None):
        EPGSelection._setup(self, session, service, zapFunc, eventid=eventid, bouquetChangeCB=bouquetChangeCB,
                            serviceChangeCB=serviceChangeCB, parent=parent)

    def _plain_init(self, session, service, zapFunc=None, eventid=None, bouquetChangeCB=None,
                    serviceChangeCB=None):
        EPGSelection._setup(self, session, service, zapFunc, eventid=eventid, bouquetChangeCB=bouquetChangeCB,
                            serviceChangeCB=serviceChangeCB)

    def onCreate(self):
        self["list"].recalcEntrySize()
        if self.currentService is not None:
            self["list"].fillSingleEPG(self.currentService)

    def onSelectionChanged(self):
        self["Event"].newEvent(self["list"].getCurrent()[0])

    def eventSelected(self):
        pass

    def closeScreen(self):
        if self.zapFunc:
            self.zapFunc(None, zapback=True)
        self.close(self.closeRecursive)


def standin_use_family(family):
    """Makes EPGSelection the class of `family` (one of FAMILIES): its constructor and marking
    method, with the other families' marks removed and any plug-in's patching undone."""
    if family not in FAMILIES:
        raise ValueError("unknown guide family %r" % (family,))
    EPGSelection.__init__ = EPGSelection.__dict__["_%s_init" % family]
    for name in ("searchReturn",) + tuple(_MARK_FUNCTIONS):
        if name in EPGSelection.__dict__:
            delattr(EPGSelection, name)
    mark = _MARKS.get(family)
    if mark:
        setattr(EPGSelection, mark, _MARK_FUNCTIONS[mark])


standin_use_family(_state.family if _state.family in FAMILIES else "pli")
