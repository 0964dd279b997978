"""Stand-in for the host's C++ module `enigma` (the SWIG layer of the receiver's interface).

Only what plug-ins use is here; signatures and behaviour follow the PLi family unless a stand-in
switch (standin.state) says otherwise."""
import os
import signal
import subprocess
import threading
import weakref

import standin  # installs _, ngettext, pgettext as the host does
from standin.loop import loop as _loop
from standin.state import state as _state

# ---------------------------------------------------------------------------------------------
# Geometry
# ---------------------------------------------------------------------------------------------


class eSize:
    def __init__(self, w=-1, h=-1):
        self._w, self._h = int(w), int(h)

    def width(self):
        return self._w

    def height(self):
        return self._h

    def setWidth(self, w):
        self._w = int(w)

    def setHeight(self, h):
        self._h = int(h)

    def isValid(self):
        return self._w >= 0 and self._h >= 0

    def isEmpty(self):
        return self._w <= 0 or self._h <= 0

    def isNull(self):
        return self._w == 0 and self._h == 0

    def __add__(self, o):
        return eSize(self._w + o.width(), self._h + o.height())

    def __sub__(self, o):
        return eSize(self._w - o.width(), self._h - o.height())

    def __eq__(self, o):
        return isinstance(o, eSize) and (self._w, self._h) == (o._w, o._h)

    def __hash__(self):
        return hash((self._w, self._h))

    def __repr__(self):
        return "eSize(%d, %d)" % (self._w, self._h)


class ePoint:
    def __init__(self, x=0, y=0):
        # The host's ePoint takes ints; a float is truncated like the C++ conversion does.
        self._x, self._y = int(x), int(y)

    def x(self):
        return self._x

    def y(self):
        return self._y

    def setX(self, x):
        self._x = int(x)

    def setY(self, y):
        self._y = int(y)

    def isNull(self):
        return self._x == 0 and self._y == 0

    def __add__(self, o):
        return ePoint(self._x + o.x(), self._y + o.y())

    def __sub__(self, o):
        return ePoint(self._x - o.x(), self._y - o.y())

    def __eq__(self, o):
        return isinstance(o, ePoint) and (self._x, self._y) == (o._x, o._y)

    def __hash__(self):
        return hash((self._x, self._y))

    def __repr__(self):
        return "ePoint(%d, %d)" % (self._x, self._y)


class eRect:
    def __init__(self, *a):
        if len(a) == 2 and isinstance(a[0], ePoint):
            self._x, self._y, self._w, self._h = a[0].x(), a[0].y(), a[1].width(), a[1].height()
        elif len(a) == 4:
            self._x, self._y, self._w, self._h = (int(v) for v in a)
        else:
            self._x = self._y = 0
            self._w = self._h = -1

    def left(self):
        return self._x

    def top(self):
        return self._y

    def width(self):
        return self._w

    def height(self):
        return self._h

    def size(self):
        return eSize(self._w, self._h)

    def topLeft(self):
        return ePoint(self._x, self._y)

    def __repr__(self):
        return "eRect(%d, %d, %d, %d)" % (self._x, self._y, self._w, self._h)


# ---------------------------------------------------------------------------------------------
# Timers
# ---------------------------------------------------------------------------------------------


class _TimerConnection:
    def __init__(self, timer, fn):
        self._timer, self._fn = timer, fn

    def disconnect(self):
        if self._fn in self._timer.callback:
            self._timer.callback.remove(self._fn)


class eTimer:
    """Callbacks in the plain list `callback`; `timeout` is the timer itself. No `.connect`
    unless the stand-in switch standin.state.timer_connect is on (DreamOS-style API)."""

    def __init__(self):
        self.callback = []
        self._single = True
        self._interval = 0
        self._due = 0.0
        self._seq = 0

    @property
    def timeout(self):
        return self

    def get(self):
        return self.callback

    def __getattr__(self, name):
        if name == "connect" and _state.timer_connect:
            def connect(fn):
                self.callback.append(fn)
                return _TimerConnection(self, fn)
            return connect
        raise AttributeError("'eTimer' object has no attribute '%s'" % name)

    def start(self, msec, singleShot=False):
        self._interval = int(msec)
        self._single = bool(singleShot)
        _loop.schedule(self, self._interval)

    def startLongTimer(self, seconds):
        self.start(int(seconds) * 1000, True)

    def changeInterval(self, msec):
        self._interval = int(msec)
        if _loop.is_scheduled(self):
            _loop.schedule(self, self._interval)

    def stop(self):
        _loop.cancel(self)

    def isActive(self):
        return _loop.is_scheduled(self)

    def _fire(self):
        for fn in list(self.callback):
            fn()


# ---------------------------------------------------------------------------------------------
# Desktop and widgets
# ---------------------------------------------------------------------------------------------


class eWidget:
    """Geometry and visibility of an on-screen widget. Position is relative to the parent."""

    def __init__(self, parent=None):
        self.parent = parent
        self._pos = ePoint(0, 0)
        self._size = eSize(0, 0)
        self._visible = True
        self.font_size = 20
        self.zPosition = 0

    def position(self):
        return ePoint(self._pos.x(), self._pos.y())

    def size(self):
        return eSize(self._size.width(), self._size.height())

    def move(self, pos):
        self._pos = ePoint(pos.x(), pos.y())

    def resize(self, size):
        self._size = eSize(size.width(), size.height())

    def show(self):
        self._visible = True

    def hide(self):
        self._visible = False

    def isVisible(self):
        return self._visible

    def setZPosition(self, z):
        self.zPosition = z

    def setTransparent(self, t):
        pass

    def setBackgroundColor(self, c):
        pass

    def setForegroundColor(self, c):
        pass

    def setFont(self, font):
        if isinstance(font, gFont):
            self.font_size = font.pointSize

    def setFocus(self, w):
        self.focus = w

    def getAbsolutePosition(self):
        x, y = self._pos.x(), self._pos.y()
        p = self.parent
        while isinstance(p, eWidget):
            x += p._pos.x()
            y += p._pos.y()
            p = p.parent
        return ePoint(x, y)


class eWindow(eWidget):
    def __init__(self, desktop=None, z=0):
        eWidget.__init__(self, None)
        self.desktop = desktop
        self._title = ""
        self._visible = False  # a screen's window is shown by Screen.show()
        if desktop is not None:
            self._size = desktop.size()

    def setTitle(self, title):
        self._title = title

    def getTitle(self):
        return self._title

    def setAnimationMode(self, mode):
        pass


class gFont:
    def __init__(self, family="Regular", pointSize=20):
        self.family = family
        self.pointSize = int(pointSize)


class eLabel(eWidget):
    alignLeft, alignTop, alignCenter, alignRight, alignBottom, alignBlock = 0, 0, 1, 2, 2, 3

    def __init__(self, parent=None):
        eWidget.__init__(self, parent)
        self._text = ""
        self.noWrap = 0

    def setText(self, text):
        self._text = text if isinstance(text, str) else str(text)

    def text(self):
        return self._text

    def setNoWrap(self, n):
        self.noWrap = int(n)

    def setHAlign(self, a):
        self.halign = a

    def setVAlign(self, a):
        self.valign = a

    def setMarkedPos(self, p):
        pass

    def calculateSize(self):
        """Size of the text as rendered: width from the stand-in's text measurement; one line
        of font size + 8 pixels per line. Without no-wrap the text wraps at the widget width."""
        lines = self._text.split("\n") if self._text else [""]
        line_h = self.font_size + 8
        widths = [int(_state.text_measure(l, self.font_size)) for l in lines]
        if self.noWrap or self._size.width() <= 0:
            return eSize(max(widths), line_h * len(lines))
        w = self._size.width()
        n = sum(max(1, -(-lw // w)) for lw in widths)
        return eSize(min(max(widths), w), line_h * n)


class gPixmap:
    """A loaded picture: where it came from and its size."""

    def __init__(self, path, width, height):
        self.path = path
        self._size = eSize(width, height)

    def size(self):
        return eSize(self._size.width(), self._size.height())

    def __repr__(self):
        return "gPixmap(%r, %d, %d)" % (self.path, self._size.width(), self._size.height())


class ePixmap(eWidget):
    def __init__(self, parent=None):
        eWidget.__init__(self, parent)
        self.pixmap = None
        self.pixmaps_set = []   # every pixmap set, in order (for tests)

    def setPixmap(self, pixmap):
        self.pixmap = pixmap
        self.pixmaps_set.append(pixmap)

    def setPixmapFromFile(self, path):
        self.setPixmap(loadPic(path, 0, 0, 0, 0, 0, 0) or gPixmap(path, 0, 0))

    def setScale(self, s):
        pass

    def setAlphatest(self, a):
        pass


class eSlider(eWidget):
    def setValue(self, v):
        self.value = v

    def setRange(self, a, b):
        self.range = (a, b)


class eListboxPythonStringContent:
    """List content of a MenuList: entries are strings or tuples whose item 0 is shown."""

    def __init__(self):
        self._list = []
        self._index = 0
        self.listbox = None

    def setList(self, lst):
        self._list = lst if isinstance(lst, list) else []
        if self._index >= len(self._list):
            self._index = max(0, len(self._list) - 1)
        if self.listbox is not None:
            self.listbox._changed()

    def getList(self):
        return self._list

    def getCurrentSelection(self):
        if 0 <= self._index < len(self._list):
            return self._list[self._index]
        return None

    def getCurrentSelectionIndex(self):
        return self._index

    def size(self):
        return len(self._list)

    def invalidate(self):
        pass

    def invalidateEntry(self, i):
        pass

    def setItemHeight(self, h):
        if self.listbox is not None:
            self.listbox.item_height = int(h)

    def setFont(self, *a):
        pass

    def setBuildFunc(self, fn):
        self.build_func = fn

    def setTemplate(self, t):
        pass


class eListboxPythonMultiContent(eListboxPythonStringContent):
    TYPE_TEXT, TYPE_PROGRESS, TYPE_PIXMAP, TYPE_PIXMAP_ALPHATEST, TYPE_PIXMAP_ALPHABLEND = 0, 1, 2, 3, 4

    def setFont(self, index, font):
        pass


RT_HALIGN_LEFT, RT_HALIGN_RIGHT, RT_HALIGN_CENTER, RT_HALIGN_BLOCK = 0, 1, 2, 4
RT_VALIGN_TOP, RT_VALIGN_CENTER, RT_VALIGN_BOTTOM = 0, 8, 16
RT_WRAP = 32


class RowsContent:
    """List content whose rows and cursor another object keeps (a list source seen through its
    Listbox renderer, the guide list's events): the list widget moves through it alike."""

    def __init__(self, rows, get_index, set_index):
        self._rows, self._get_index, self._set_index = rows, get_index, set_index
        self.listbox = None

    _list = property(lambda self: self._rows())
    _index = property(lambda self: self._get_index(), lambda self, i: self._set_index(i))


class eListbox(eWidget):
    moveUp, moveDown, moveTop, moveEnd, pageUp, pageDown, justCheck, refresh, moveLeft, moveRight = range(10)
    DEFAULT_ITEM_HEIGHT = 25
    # The ListboxActions a shown list answers by itself, after every screen's own key maps: the
    # remote's up and down move one row, the page keys one page, top and end to the ends.
    key_moves = {"up": moveUp, "moveUp": moveUp, "down": moveDown, "moveDown": moveDown,
                 "pageUp": pageUp, "pageDown": pageDown, "moveTop": moveTop, "moveEnd": moveEnd}

    def __init__(self, parent=None):
        eWidget.__init__(self, parent)
        self.content = None
        self.wrap_around = False
        self.selection_enabled = 1
        self.item_height = self.DEFAULT_ITEM_HEIGHT
        self.selectionChanged = []
        eActionMap.getInstance().bindWidget("ListboxActions", self)

    def shown_on_screen(self):
        """Shown itself and inside shown windows: only then does the list take keys."""
        w = self
        while isinstance(w, eWidget):
            if not w.isVisible():
                return False
            w = w.parent
        return True

    def action(self, context, action):
        how = self.key_moves.get(action)
        if how is None or not self.shown_on_screen():
            return 0
        self.moveSelection(how)
        return 1

    def setContent(self, content):
        self.content = content
        content.listbox = self

    def setWrapAround(self, w):
        self.wrap_around = bool(w)

    def setSelectionEnable(self, e):
        self.selection_enabled = int(e)

    def setItemHeight(self, h):
        self.item_height = int(h)

    def setScrollbarMode(self, m):
        pass

    def getCurrentIndex(self):
        return self.content._index if self.content else 0

    def page_size(self):
        return max(1, self._size.height() // max(1, self.item_height))

    def _set_index(self, i):
        c = self.content
        if c is None:
            return
        old = c._index
        c._index = i
        if i != old:
            self._changed()

    def _changed(self):
        for fn in list(self.selectionChanged):
            fn()

    def moveSelectionTo(self, i):
        c = self.content
        if c is None or not c._list:
            return
        self._set_index(min(max(0, int(i)), len(c._list) - 1))

    def moveSelection(self, how):
        c = self.content
        if c is None or not c._list:
            return
        n, i = len(c._list), c._index
        if how == self.moveUp:
            i = i - 1 if i > 0 else (n - 1 if self.wrap_around else 0)
        elif how == self.moveDown:
            i = i + 1 if i < n - 1 else (0 if self.wrap_around else n - 1)
        elif how == self.pageUp:
            i = max(0, i - self.page_size())
        elif how == self.pageDown:
            i = min(n - 1, i + self.page_size())
        elif how == self.moveTop:
            i = 0
        elif how == self.moveEnd:
            i = n - 1
        self._set_index(i)


class _Desktop:
    def __init__(self, n):
        self.n = n

    def size(self):
        if self.n == 0:
            return eSize(_state.desktop_width, _state.desktop_height)
        return eSize(400, 240)

    def bounds(self):
        return eRect(ePoint(0, 0), self.size())

    def makeCompatiblePixmap(self, p):
        return p

    def setTitle(self, t):
        pass


_desktops = {}


def getDesktop(n):
    if n not in (0, 1):
        return None
    return _desktops.setdefault(n, _Desktop(n))


def addFont(*a):
    pass


class eRCInput:
    kmNone, kmAscii = 0, 1
    _instance = None

    def __init__(self):
        self.mode = 0

    @classmethod
    def getInstance(cls):
        if cls._instance is None:
            cls._instance = cls()
        return cls._instance

    def setKeyboardMode(self, m):
        self.mode = m

    def getKeyboardMode(self):
        return self.mode


def getPrevAsciiCode():
    return 0


# ---------------------------------------------------------------------------------------------
# Key bindings (the C++ action map multiplexer)
# ---------------------------------------------------------------------------------------------


class eActionMap:
    """Keeps the bindings (context, prio, fn). Dispatch order: lower prio first; for equal
    prio the most recently bound first (the active screen's maps are bound last); after all of
    them the shown list widgets, which answer ListboxActions themselves."""
    _instance = None

    def __init__(self):
        self.bindings = []
        self.widgets = []     # (context, weak reference) of the list widgets made, oldest first
        self._seq = 0

    @classmethod
    def getInstance(cls):
        if cls._instance is None:
            cls._instance = cls()
        return cls._instance

    def bindAction(self, context, prio, fn):
        self._seq += 1
        self.bindings.append((int(prio), -self._seq, context, fn))

    def unbindAction(self, context, fn):
        for b in list(self.bindings):
            if b[2] == context and b[3] == fn:
                self.bindings.remove(b)
                return

    def bindWidget(self, context, widget):
        """A widget that answers `context` itself (a list widget): asked after every key map
        while it is shown, those of the boxes and pop-ups on top first, else the newest first.
        Held weakly: it goes with its screen."""
        self.widgets.append((context, weakref.ref(widget)))

    def _shown_widgets(self):
        self.widgets = [(ctx, ref) for ctx, ref in self.widgets if ref() is not None]
        found = [(ctx, ref()) for ctx, ref in reversed(self.widgets)]
        return [(ctx, w) for ctx, w in found if w is not None and w.shown_on_screen()]

    def ordered(self):
        maps = [(ctx, fn) for prio, s, ctx, fn in sorted(self.bindings, key=lambda b: (b[0], b[1]))]
        return maps + [(ctx, w.action) for ctx, w in _on_top_first(self._shown_widgets())]

    def is_bound(self, context, fn):
        if any(b[2] == context and b[3] == fn for b in self.bindings):
            return True
        owner = getattr(fn, "__self__", None)
        return any(ctx == context and ref() is owner for ctx, ref in self.widgets)

    def reset(self):
        self.bindings = []
        self.widgets = []


def _on_top_first(widgets):
    """(context, widget) pairs with the widgets of the shown boxes and pop-ups on top of the
    screen (the highest first) before those of the screen beneath; else in the order given."""
    if standin.session is None:
        return widgets
    overlays = sorted(standin.shown_overlays(), key=lambda d: getattr(d.instance, "zPosition", 0), reverse=True)
    rank = {id(d.instance): k for k, d in enumerate(overlays)}

    def window(w):
        while isinstance(w.parent, eWidget):
            w = w.parent
        return w
    return sorted(widgets, key=lambda cw: rank.get(id(window(cw[1])), len(rank)))


# ---------------------------------------------------------------------------------------------
# Pictures
# ---------------------------------------------------------------------------------------------


def _pil_open(path):
    from PIL import Image
    im = Image.open(path)
    im.load()
    return im


def _load_format(path, formats):
    try:
        im = _pil_open(path)
    except Exception:
        return None
    if formats and im.format not in formats:
        return None
    return gPixmap(path, im.size[0], im.size[1])


def loadPNG(path, accel=0, cached=1):
    return _load_format(path, ("PNG",))


def loadJPG(path, cached=0):
    return _load_format(path, ("JPEG",))


def loadGIF(path, cached=0):
    return _load_format(path, ("GIF",))


def loadSVG(path, cached=1, width=0, height=0, scale=0, keepAspect=0, align=0):
    try:
        with open(path, "rb") as f:
            data = f.read(4096)
    except OSError:
        return None
    if b"<svg" not in data:
        return None
    return gPixmap(path, int(width), int(height))


def _fit(w, h, max_w, max_h, aspect=1.0):
    if max_w <= 0 or max_h <= 0 or w <= 0 or h <= 0:
        return w, h
    aspect = aspect or 1.0
    scale = min(max_w / (w * aspect), max_h / h)
    return max(1, int(w * aspect * scale)), max(1, int(h * scale))


def loadPic(path, x, y, aspect=0, resize_mode=0, rotate=0, background=0, cachefile=""):
    try:
        im = _pil_open(path)
    except Exception:
        return None
    w, h = _fit(im.size[0], im.size[1], int(x), int(y))
    return gPixmap(path, w, h)


class _Signal:
    """A host signal: callbacks through .get().append(fn); no .connect."""

    def __init__(self):
        self._list = []

    def get(self):
        return self._list


class ePicLoad:
    def __init__(self):
        self.PictureData = _Signal()
        self._para = None
        self._data = None
        self.decoded = []          # paths decoded, in order (for tests)

    def setPara(self, para, *rest):
        if rest:
            para = (para,) + rest
        try:
            seq = list(para)
            if len(seq) < 7:
                return 0
            max_w, max_h = int(seq[0]), int(seq[1])
            num, den = float(seq[2]), float(seq[3])
        except Exception:
            return 0
        self._para = {"width": max_w, "height": max_h, "aspect": (num / den) if den else 0,
                      "cache": bool(seq[4]), "resize": seq[5], "background": seq[6]}
        return 1

    def _decode(self, path, x=0, y=0):
        try:
            im = _pil_open(path)
        except Exception:
            return None
        p = self._para or {"width": im.size[0], "height": im.size[1], "aspect": 1.0}
        max_w, max_h = (int(x), int(y)) if x and y else (p["width"], p["height"])
        w, h = _fit(im.size[0], im.size[1], max_w, max_h)
        self.decoded.append(path)
        return gPixmap(path, w, h)

    def startDecode(self, path, x=0, y=0, async_=True, **kw):
        kw.pop("async", None)
        pix = self._decode(path, x, y)
        if pix is None:
            return 1
        self._data = pix
        if async_:
            info = "%d;%d;%s" % (pix.size().width(), pix.size().height(), path)
            _loop.call_from_thread(self._deliver, info)
        return 0

    def getThumbnail(self, path, x=0, y=0, async_=True):
        return self.startDecode(path, x, y, async_)

    def _deliver(self, info):
        for fn in list(self.PictureData.get()):
            fn(info)

    def getData(self):
        return self._data

    def getInfo(self, path):
        try:
            im = _pil_open(path)
        except Exception:
            return []
        return [path, os.path.basename(path), "%dx%d" % im.size, im.format or ""]

    def __del__(self):
        pass


# ---------------------------------------------------------------------------------------------
# Services
# ---------------------------------------------------------------------------------------------


def _encode_ref_part(s):
    out = []
    for c in s:
        if c in ":%" or ord(c) < 32:
            out.append("%%%02x" % ord(c))
        else:
            out.append(c)
    return "".join(out)


def _url_decode(s):
    import urllib.parse
    return urllib.parse.unquote(s)


class eServiceReference:
    idInvalid, idStructure, idDVB, idFile, idUser, idServiceMP3 = -1, 0, 1, 2, 0x1000, 0x1001
    isDirectory, mustDescent, canDescent, flagDirectory, shouldSort, hasSortKey, sort1 = 1, 2, 4, 7, 8, 16, 32
    isMarker, isGroup, isNumberedMarker, isInvisible = 64, 128, 256, 512

    def __init__(self, *a):
        self.type = self.idInvalid
        self.flags = 0
        self._data = [0] * 8
        self._path = ""
        self._name = ""
        self._provider = ""
        self._number = 0
        if len(a) == 0:
            return
        if len(a) == 1 and isinstance(a[0], str):
            self._parse(a[0])
        elif len(a) == 1 and isinstance(a[0], eServiceReference):
            # ATV declares a copy constructor; PLi's SWIG picks it as well.
            o = a[0]
            self.type, self.flags, self._data = o.type, o.flags, list(o._data)
            self._path, self._name, self._provider = o._path, o._name, o._provider
        elif len(a) == 3:
            t, f, p = a
            if not isinstance(p, str):
                raise TypeError("eServiceReference path must be str")
            self.type, self.flags, self._path = int(t), int(f), p
        else:
            raise TypeError("eServiceReference: no matching constructor")

    def _parse(self, s):
        if not s:
            return
        if s[0].isalpha() and "://" in s:
            # a bare address: played through the media service, named after itself
            self.type, self._path, self._name = self.idServiceMP3, s, s
            return
        fields = s.split(":")
        nums = []
        for f in fields[:10]:
            nums.append(f)
        try:
            self.type = int(nums[0])
            self.flags = int(nums[1])
        except (ValueError, IndexError):
            self.type = self.idInvalid
            return
        count = 2
        data = []
        for f in nums[2:10]:
            try:
                data.append(int(f, 16) if f else 0)
                count += 1
            except ValueError:
                break
        self._data = (data + [0] * 8)[:8]
        if count < 10 or len(fields) <= 10:
            return
        rest = ":".join(fields[10:])
        if "://" in rest:
            path, sep, name = rest.partition(" ")
        else:
            path, sep, name = rest.partition(":")
        self._path = _url_decode(path)
        name = _url_decode(name)
        if "\u2022" in name:
            name, _, provider = name.partition("\u2022")
            self._provider = provider
        self._name = name

    # data items
    def getData(self, i):
        v = self._data[i]
        return v - (1 << 32) if v >= (1 << 31) else v

    def setData(self, i, v):
        self._data[i] = int(v) & 0xFFFFFFFF

    def getUnsignedData(self, i):
        return self._data[i] & 0xFFFFFFFF

    def setUnsignedData(self, i, v):
        self._data[i] = int(v) & 0xFFFFFFFF

    def getPath(self):
        return self._path

    def setPath(self, p):
        self._path = p

    def getName(self):
        return self._name

    def setName(self, n):
        self._name = n

    def getProvider(self):
        return self._provider

    def setProvider(self, p):
        self._provider = p

    def getChannelNum(self):
        return self._number

    def setChannelNum(self, n):
        self._number = n

    def valid(self):
        return self.type != self.idInvalid

    def toString(self):
        s = "%d:%d:" % (self.type, self.flags)
        s += ":".join("%X" % (d & 0xFFFFFFFF) for d in self._data)
        s += ":" + _encode_ref_part(self._path)
        if self._name:
            s += ":" + _encode_ref_part(self._name)
        return s

    def toCompareString(self):
        return "%d:%d:" % (self.type, 0) + ":".join("%X" % d for d in self._data) + ":" + _encode_ref_part(self._path)

    def _key(self):
        return (self.type, tuple(self._data), self._path)

    def __eq__(self, o):
        return isinstance(o, eServiceReference) and self._key() == o._key()

    def __ne__(self, o):
        return not self.__eq__(o)

    def __lt__(self, o):
        return self._key() < o._key()

    def __hash__(self):
        return hash(self._key())

    def __repr__(self):
        return "eServiceReference(%r)" % self.toString()


class iPlayableService:
    (evStart, evEnd, evTunedIn, evTuneFailed, evUpdatedEventInfo, evUpdatedInfo, evNewProgramInfo,
     evSeekableStatusChanged, evEOF, evSOF, evCuesheetChanged, evUpdatedRadioText, evUpdatedRtpText,
     evUpdatedRassSlidePic, evUpdatedRassInteractivePicMask, evVideoSizeChanged, evVideoFramerateChanged,
     evVideoProgressiveChanged, evBuffering, evGstreamerPlayStarted, evStopped, evHBBTVInfo,
     evVideoGammaChanged, evFccFailed) = range(24)
    evUser = 0x100


class iServiceInformation:
    sTagTitle = 0
    sDescription = 1
    sFileSize = 2


class _ServiceInfo:
    def __init__(self, ref):
        self.ref = ref

    def getName(self, ref=None):
        ref = ref or self.ref
        return ref.getName() or os.path.basename(ref.getPath())

    def getInfo(self, *a):
        return -1

    def getInfoString(self, *a):
        return ""

    def getEvent(self, *a):
        # Present (0) or following (1) event of the service, from the stand-in's guide data.
        nownext = a[-1] if a and isinstance(a[-1], int) else 0
        return eEPGCache.getInstance().nowNext(self.ref, nownext)


class eServiceCenter:
    _instance = None

    @classmethod
    def getInstance(cls):
        if cls._instance is None:
            cls._instance = cls()
        return cls._instance

    def info(self, ref):
        return _ServiceInfo(ref)

    def list(self, ref):
        return None

    def play(self, ref):
        return None


def getBestPlayableServiceReference(ref, ignore, disable=False):
    return ref


# ---------------------------------------------------------------------------------------------
# Main loop exit
# ---------------------------------------------------------------------------------------------


def quitMainloop(code):
    _state.quit_codes.append(int(code))


# ---------------------------------------------------------------------------------------------
# Outside programs
# ---------------------------------------------------------------------------------------------


class eConsoleAppContainer:
    """Runs a program in a child process; its output and its end are delivered on the
    interface loop through dataAvail/stdoutAvail/stderrAvail and appClosed(retval)."""

    def __init__(self):
        self.dataAvail = []
        self.stdoutAvail = []
        self.stderrAvail = []
        self.dataSent = []
        self.appClosed = []
        self._proc = None
        self._cwd = None
        self._dump = None

    def execute(self, *args):
        if self.running():
            return -1
        if not args or not all(isinstance(a, str) for a in args):
            raise TypeError("eConsoleAppContainer.execute: arguments must be str")
        if len(args) == 1:
            argv, exe = ["/bin/sh", "-c", args[0]], "/bin/sh"
        else:
            exe, argv = args[0], list(args[1:])
        try:
            self._proc = subprocess.Popen(argv, executable=exe, stdin=subprocess.PIPE,
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                          cwd=self._cwd, start_new_session=True)
        except OSError:
            self._proc = None
            return -3
        proc = self._proc
        readers = [threading.Thread(target=self._read, args=(proc.stdout, self.stdoutAvail), daemon=True),
                   threading.Thread(target=self._read, args=(proc.stderr, self.stderrAvail), daemon=True)]
        for r in readers:
            r.start()

        def wait():
            for r in readers:
                r.join()
            rc = proc.wait()
            if rc < 0:
                rc = 128 - rc
            _loop.call_from_thread(self._closed, proc, rc)

        threading.Thread(target=wait, daemon=True).start()
        return 0

    def _read(self, pipe, specific):
        while True:
            chunk = os.read(pipe.fileno(), 4096)
            if not chunk:
                break
            _loop.call_from_thread(self._data, chunk, specific)
        pipe.close()

    def _data(self, chunk, specific):
        if self._dump is not None:
            self._dump.write(chunk)
        for fn in list(self.dataAvail):
            fn(chunk)
        for fn in list(specific):
            fn(chunk)

    def _closed(self, proc, rc):
        if self._proc is proc:
            self._proc = None
        if self._dump is not None:
            self._dump.close()
            self._dump = None
        for fn in list(self.appClosed):
            fn(rc)

    def running(self):
        return self._proc is not None

    def getPID(self):
        return self._proc.pid if self._proc else -1

    def kill(self):
        if self._proc is not None:
            try:
                os.killpg(self._proc.pid, signal.SIGKILL)
            except OSError:
                pass

    def sendCtrlC(self):
        if self._proc is not None:
            try:
                os.killpg(self._proc.pid, signal.SIGINT)
            except OSError:
                pass

    def sendEOF(self):
        if self._proc is not None and self._proc.stdin:
            self._proc.stdin.close()

    def write(self, data, length=None):
        if self._proc is not None and self._proc.stdin:
            if isinstance(data, str):
                data = data.encode()
            self._proc.stdin.write(data if length is None else data[:length])
            self._proc.stdin.flush()
            for fn in list(self.dataSent):
                fn(0)

    def setCWD(self, path):
        self._cwd = path
        return 0

    def setBufferSize(self, n):
        pass

    def dumpToFile(self, path):
        self._dump = open(path, "wb")

    def readFromFile(self, path):
        pass


# ---------------------------------------------------------------------------------------------
# Guide data: events and the event cache
# ---------------------------------------------------------------------------------------------


class eServiceEvent:
    """One guide event. The stand-in's are made by tests with their texts and times."""

    def __init__(self, name="", begin=0, duration=0, short="", extended="", eventId=0):
        self._name, self._begin, self._duration = name, int(begin), int(duration)
        self._short, self._extended, self._id = short, extended, int(eventId)

    def getEventName(self):
        return self._name

    def getBeginTime(self):
        return self._begin

    def getDuration(self):
        return self._duration

    def getShortDescription(self):
        return self._short

    def getExtendedDescription(self):
        return self._extended

    def getEventId(self):
        return self._id

    def __repr__(self):
        return "eServiceEvent(%r)" % (self._name,)


class eEPGCache:
    """The guide data of the stand-in: events per service, in guide order; the first one of a
    service is its present event. Tests fill it with setEvents()."""
    _instance = None

    def __init__(self):
        self._events = {}

    @classmethod
    def getInstance(cls):
        if cls._instance is None:
            cls._instance = cls()
        return cls._instance

    @staticmethod
    def _key(ref):
        ref = getattr(ref, "ref", ref)  # a ServiceReference wraps the plain reference
        return ref.toCompareString() if isinstance(ref, eServiceReference) else str(ref)

    def setEvents(self, ref, events):
        self._events[self._key(ref)] = list(events)

    def clear(self):
        self._events.clear()

    def eventsOf(self, ref):
        return list(self._events.get(self._key(ref), []))

    def nowNext(self, ref, which=0):
        events = self._events.get(self._key(ref), [])
        return events[which] if 0 <= which < len(events) else None

    def lookupEventId(self, ref, eventId):
        for e in self._events.get(self._key(ref), []):
            if e is not None and e.getEventId() == eventId:
                return e
        return None
