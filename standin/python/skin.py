"""The host's skin reader, as far as the stand-in needs it.

readSkin() takes the screen's layout text: a screen registered in the global skin under one of
the screen's skinName entries (standin.add_skin), else the screen's `skin` attribute, else an
empty <screen/>. Each <widget name=..> gives that component its attributes (position, size,
font, itemHeight, ...); each <widget source=..> makes a renderer for that source. A layout text
that is not valid XML raises xml.etree.ElementTree.ParseError, as the host's reader fails.

Geometry of a component without a skin entry (document of the stand-in's defaults):
position (0, 0), size 400 x 50, font size 20."""
import re
import xml.etree.ElementTree as ET

from Components.Element import Element
from enigma import RowsContent, eLabel, eListbox, eWidget, ePoint, eSize, gFont

DEFAULT_POSITION = (0, 0)
DEFAULT_SIZE = (400, 50)

dom_screens = {}   # name -> <screen> element (the loaded global skin)


class SkinError(Exception):
    def __init__(self, message):
        Exception.__init__(self, message)
        self.msg = message

    def __str__(self):
        return "[Skin] {%s}: %s" % ("stand-in skin", self.msg)


def add_skin(xml_text):
    root = ET.fromstring(xml_text)
    screens = [root] if root.tag == "screen" else root.findall("screen")
    for s in screens:
        dom_screens[s.get("name")] = s


def _names(n):
    if isinstance(n, (list, tuple)):
        return list(n)
    return [n] if n else []


def _widget_names(el):
    return {w.get("name") or w.get("source") for w in el.iter("widget")}


def _parse_text(s):
    return ET.fromstring(s)


def readSkin(screen, skin, names, desktop):
    el = None
    mandatory = getattr(screen, "mandatoryWidgets", None)
    for n in _names(names):
        cand = dom_screens.get(n)
        if cand is None:
            continue
        if mandatory and not set(mandatory) <= _widget_names(cand):
            continue
        el = cand
        break
    if el is None:
        s = getattr(screen, "skin", None)
        if isinstance(s, tuple):
            s = s[0] if s else None
        elif isinstance(s, list):
            s = s[0] if s else None
        el = _parse_text(s) if s else ET.fromstring("<screen/>")
        if el.tag != "screen":
            found = el.find("screen")
            el = found if found is not None else el
    screen.skinAttributes = list(el.attrib.items())
    screen.skin_element = el
    name = el.get("name", screen.__class__.__name__)
    for w in el.iter("widget"):
        wname = w.get("name")
        wsource = w.get("source")
        if wname:
            try:
                screen[wname].skinAttributes = [(k, v) for k, v in w.attrib.items() if k != "name"]
            except KeyError:
                print("[Skin] SKIN ERROR in screen '%s' widget 'widget': component with name '%s' was not found in skin of screen '%s'!" % (name, wname, name))
        elif wsource:
            src = screen.get(wsource)
            if src is None:
                print("[Skin] SKIN ERROR in screen '%s' widget 'widget': source '%s' was not found in screen '%s'!" % (name, wsource, name))
                continue
            r = SourceRenderer(src, w.get("render", "Label"), "".join(c.text or "" for c in w.iter("convert")))
            r.skinAttributes = [(k, v) for k, v in w.attrib.items() if k not in ("source", "render")]
            screen.renderer.append(r)


def _coord(v, parent, own):
    v = v.strip()
    if v == "center":
        return (parent - own) // 2
    if v.startswith("e"):
        return parent + int(v[1:] or 0)
    if v.startswith("c"):
        return parent // 2 + int(v[1:] or 0)
    if v.endswith("%"):
        return parent * int(v[:-1]) // 100
    return int(v)


def parse_size(value, parent_size):
    w, h = value.split(",")
    return eSize(_coord(w, parent_size.width(), 0), _coord(h, parent_size.height(), 0))


def parse_position(value, parent_size, own_size):
    x, y = value.split(",")
    return ePoint(_coord(x, parent_size.width(), own_size.width()), _coord(y, parent_size.height(), own_size.height()))


def parse_font(value):
    name, _, size = value.partition(";")
    try:
        return gFont(name, int(size))
    except ValueError:
        return gFont(name, 20)


def _parent_size(instance, desktop):
    p = getattr(instance, "parent", None)
    if isinstance(p, eWidget):
        return p.size()
    return desktop.size() if desktop is not None else eSize(1920, 1080)


def applyAllAttributes(instance, desktop, attributes, parent=None):
    attrs = dict(attributes)
    psize = _parent_size(instance, desktop)
    if "size" in attrs:
        instance.resize(parse_size(attrs["size"], psize))
    if "position" in attrs:
        instance.move(parse_position(attrs["position"], psize, instance.size()))
    if "font" in attrs:
        instance.setFont(parse_font(attrs["font"]))
    if "itemHeight" in attrs and hasattr(instance, "setItemHeight"):
        instance.setItemHeight(int(attrs["itemHeight"]))
    if "zPosition" in attrs:
        instance.setZPosition(int(attrs["zPosition"]))
    if "noWrap" in attrs and hasattr(instance, "setNoWrap"):
        instance.setNoWrap(1 if attrs["noWrap"] in ("1", "true") else 0)
    instance.skin_attributes = attrs


def apply_default_geometry(instance):
    instance.move(ePoint(*DEFAULT_POSITION))
    instance.resize(eSize(*DEFAULT_SIZE))


class SourceRenderer(Element):
    """A renderer of a <widget source=..>: render="Listbox" shows a list source's rows in a list
    widget (which moves the source's cursor by the remote's keys), every other renderer the
    source's text in a label widget. `template` is the text of the widget's <convert> (a
    Listbox's row template)."""

    def __init__(self, source, render, template=""):
        self.source = source
        self.render = render
        self.template = template
        self.instance = None
        self.skinAttributes = None
        source.connectDownstream(self)

    def row_template(self):
        """(text index, item height, font size) of the rows, from the template; the host's
        defaults where it names none."""
        index, height, size = 0, eListbox.DEFAULT_ITEM_HEIGHT, 20
        m = re.search(r"text\s*=\s*(\d+)", self.template)
        index = int(m.group(1)) if m else index
        m = re.search(r"[\"']itemHeight[\"']\s*:\s*(\d+)", self.template)
        height = int(m.group(1)) if m else height
        m = re.search(r"gFont\(\s*[\"'][^\"']*[\"']\s*,\s*(\d+)\s*\)", self.template)
        size = int(m.group(1)) if m else size
        return index, height, size

    def GUIcreate(self, parent):
        if self.render == "Listbox":
            source = self.source
            self.instance = eListbox(parent)
            self.instance.setContent(RowsContent(lambda: getattr(source, "list", None) or [],
                                                 lambda: source.index, lambda i: setattr(source, "index", i)))
            self.instance.setItemHeight(self.row_template()[1])
        else:
            self.instance = eLabel(parent)
        self.changed(None)

    def applySkin(self, desktop, parent):
        if self.skinAttributes is not None:
            applyAllAttributes(self.instance, desktop, self.skinAttributes, parent)
        return True

    def changed(self, what, *a, **kw):
        if self.instance is not None and hasattr(self.source, "getText"):
            t = self.source.getText()
            self.instance.setText("" if t is None else str(t))

    def disconnectAll(self):
        if self in getattr(self.source, "downstream_elements", []):
            self.source.downstream_elements.remove(self)
