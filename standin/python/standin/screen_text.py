"""The screen on top as text: what a person in front of the receiver would see.

The current dialog comes first, with its shown widgets in the order of their place on the
screen (top to bottom, left to right); then each shown overlay (a box or pop-up the screen
instantiated) on top of it, highest last. Hidden widgets are left out, lists show the rows of
their visible page with the cursor ("> "), and the active one of several lists is marked.

`snapshot(session)` gives the same as {(dialog, widget): text} so that the runner can tell
what changed by itself."""
import os
import re

import standin

# A colour change inside a label's text (\c then eight hex digits, "?" standing for a part
# kept as it is): drawn as a colour, not as text.
COLOUR = re.compile(r"\\c[0-9A-Fa-f?]{8}")

CURSOR = "> "
NO_CURSOR = "  "


def _shown(instance):
    return instance is not None and instance.isVisible()


def _place(instance):
    p = instance.getAbsolutePosition()
    return (p.y(), p.x())


def setting_row(entry):
    """(caption, value text) of a settings list's row, or None for another row."""
    if isinstance(entry, (tuple, list)) and len(entry) > 1 and isinstance(entry[0], str) \
            and hasattr(entry[1], "getText"):
        return entry[0], str(entry[1].getText())
    return None


def folder_row(entry):
    """Whether a file list's row ([(path or name, is folder), shown text, ...]) is a folder."""
    return isinstance(entry, (tuple, list)) and len(entry) > 1 and isinstance(entry[0], tuple) \
        and len(entry[0]) > 1 and entry[0][1] is True


def row_text(entry):
    """The text of one list entry: a string (without its line end), a settings row's caption and
    value, a tuple whose first item is shown, or a multi-content entry whose text parts are
    joined."""
    if isinstance(entry, str):
        return entry[:-1] if entry.endswith("\n") else entry
    setting = setting_row(entry)
    if setting is not None:
        return "%s  %s" % setting
    if isinstance(entry, (tuple, list)) and entry:
        first = entry[0]
        if isinstance(first, str):
            return first
        if isinstance(first, (tuple, list)) and first and isinstance(first[0], str):
            return first[0]
        # Multi-content: (TYPE_TEXT, x, y, w, h, font, flags, text, ...) parts after the data.
        parts = [str(p[7]) for p in entry[1:] if isinstance(p, (tuple, list)) and len(p) > 7
                 and p[0] == 0 and isinstance(p[7], str) and p[7]]
        if parts:
            return "  ".join(parts)
        return str(first)
    return str(entry)


def _page(count, index, page_size):
    """(first, last) rows of the page that holds the cursor, as a list box pages."""
    if count <= page_size:
        return 0, count
    first = (max(0, index) // page_size) * page_size
    return first, min(count, first + page_size)


def _row_texts(rows):
    """The rows' texts; a settings list's values in one column after the longest caption."""
    settings = [setting_row(r) for r in rows]
    width = max([len(c) for c, _ in filter(None, settings)] or [0])
    return ["%-*s  %s" % (width, *setting) if setting else row_text(row) for row, setting in zip(rows, settings)]


def _list_lines(rows, index, instance, cursor=True, texts=None):
    """The visible page of a list, one line a row, the cursor row marked."""
    page_size = instance.page_size() if hasattr(instance, "page_size") else len(rows)
    first, last = _page(len(rows), index, max(1, page_size))
    texts = _row_texts(rows) if texts is None else texts
    lines = []
    if not rows:
        lines.append("    (empty)")
    for i in range(first, last):
        mark = CURSOR if cursor and i == index else NO_CURSOR
        lines.append("    " + mark + texts[i].replace("\n", " "))
    if (first, last) != (0, len(rows)):
        lines.append("    (rows %d-%d of %d)" % (first + 1, last, len(rows)))
    return lines


def _component_lines(name, comp):
    """Text lines of one shown component, or None when it shows no text."""
    from Components.ScrollLabel import ScrollLabel
    from Components.MenuList import MenuList
    instance = comp.instance
    from Components.EpgList import EPGList
    rows = getattr(comp, "standin_rows", None)
    if isinstance(comp, EPGList):
        names = [e.getEventName() if e is not None else "" for e in comp.events]
        return _list_lines(names, comp.getCurrentIndex(), instance, instance.selection_enabled)
    if rows is not None:
        # A folder of a file list ends in "/", as a folder's icon sets it apart on a receiver.
        names = [str(name) + ("/" if folder_row(entry) and name != ".." else "")
                 for name, entry in zip(rows(), getattr(comp, "list", None) or [])] or rows()
        return _list_lines(names, comp.getSelectionIndex(), instance, instance.selection_enabled, names)
    if isinstance(comp, MenuList):
        return _list_lines(comp.list or [], comp.getSelectionIndex(), instance, instance.selection_enabled)
    if isinstance(comp, ScrollLabel):
        text = comp.visible_text()
        lines = ["    " + line for line in text.split("\n")] if text else []
        if comp.isNavigationNeeded():
            lines.append("    (lines %d- of %d)" % (comp.top_line + 1, len(comp.getText().split("\n"))))
        return lines
    pixmap = getattr(instance, "pixmap", None)
    if pixmap is not None:
        path = getattr(pixmap, "path", None)
        return ["[picture %s]" % (os.path.basename(path) if isinstance(path, str) else pixmap)]
    if hasattr(instance, "text") and callable(instance.text):
        text = instance.text()
    else:
        text = standin.widget_text(comp)
    colour = key_colour(getattr(instance, "skin_attributes", {}).get("foregroundColor"))
    if colour and text:
        # A label in a colour key's colour says what that key does, as a button of that colour.
        text = "%s: %s" % (colour, text)
    return _text_lines(text)


def key_colour(value):
    """The colour key ("red", "green", "yellow", "blue") whose colour a layout colour
    ("#AARRGGBB" or "#RRGGBB") is, or None for another colour."""
    if not isinstance(value, str) or not re.fullmatch(r"#(?:[0-9A-Fa-f]{2})?[0-9A-Fa-f]{6}", value):
        return None
    rgb = value[-6:]
    high = tuple(int(rgb[i:i + 2], 16) >= 0xA0 for i in (0, 2, 4))
    low = tuple(int(rgb[i:i + 2], 16) < 0x60 for i in (0, 2, 4))
    for name, pattern in (("red", (1, 0, 0)), ("green", (0, 1, 0)), ("yellow", (1, 1, 0)), ("blue", (0, 0, 1))):
        if all(high[i] if on else low[i] for i, on in enumerate(pattern)):
            return name
    return None


def _text_lines(text):
    if not text:
        return None
    text_lines = COLOUR.sub("", str(text)).split("\n")
    if len(text_lines) == 1:
        return [text_lines[0]]
    return [""] + ["    " + line for line in text_lines]


def _source_lines(source, renderers):
    """A source (StaticText, List) is seen through its renderers: shown when one of them is."""
    if not any(_shown(r.instance) for r in renderers):
        return None
    if hasattr(source, "list") and hasattr(source, "getIndex"):
        instance = renderers[0].instance
        return _list_lines(source.list, source.getIndex(), instance)
    return _text_lines(source.getText() if hasattr(source, "getText") else None)


def _frame(instance):
    """Whether a widget is a selection frame: transparent with a background colour (drawn as an
    outline round what it marks) and no text of its own."""
    attrs = getattr(instance, "skin_attributes", {})
    return attrs.get("transparent") in ("1", "true") and "backgroundColor" in attrs and \
        not (callable(getattr(instance, "text", None)) and instance.text())


def _rect(instance):
    p, size = instance.getAbsolutePosition(), instance.size()
    return p.x(), p.y(), size.width(), size.height()


def _framed(instance, frames):
    """Whether the widget's middle lies inside one of the frames (x, y, w, h)."""
    x, y, w, h = _rect(instance)
    cx, cy = x + w / 2, y + h / 2
    return any(fx <= cx < fx + fw and fy <= cy < fy + fh for fx, fy, fw, fh in frames)


def widgets(screen):
    """[(name, lines)] of a screen's shown widgets that show something, in screen order. The
    active one of several lists is marked, and what a selection frame surrounds."""
    from Components.GUIComponent import GUIComponent
    import skin
    by_source = {}
    for r in getattr(screen, "renderer", []):
        if isinstance(r, skin.SourceRenderer):
            by_source.setdefault(id(r.source), []).append(r)
    active = getattr(screen, "ACTIVE_LIST", None)
    frames = [_rect(c.instance) for c in screen.values()
              if isinstance(c, GUIComponent) and _shown(c.instance) and _frame(c.instance)]
    found = []
    for name, comp in screen.items():
        if name in ("Title", "ScreenPath"):
            continue
        if isinstance(comp, GUIComponent):
            if not _shown(comp.instance):
                continue
            lines = _component_lines(name, comp)
            place = _place(comp.instance)
        else:
            renderers = by_source.get(id(comp))
            if not renderers:
                continue
            lines = _source_lines(comp, renderers)
            place = _place(renderers[0].instance)
        if lines is None:
            continue
        label = name + (" (active)" if comp is active and active is not None else "")
        if isinstance(comp, GUIComponent) and frames and _framed(comp.instance, frames):
            label += " (selected)"
        found.append((place, label, lines))
    found.sort(key=lambda f: f[0])
    return [(label, lines) for _, label, lines in found]


def _dialog_block(screen, indent="", lead=""):
    title = screen.getTitle() if hasattr(screen, "getTitle") else ""
    out = [indent + lead + "[%s]%s" % (screen.__class__.__name__, (" " + title) if title else "")]
    for label, lines in widgets(screen):
        if lines and not lines[0].startswith("    "):
            out.append(indent + "  %-14s %s" % (label + ":", lines[0]))
            lines = lines[1:]
        else:
            out.append(indent + "  %s:" % label)
        out.extend(indent + line for line in lines if line)
    return out


def overlays(session):
    """Shown overlays, lowest first (by their window's z position, then as made)."""
    shown = standin.shown_overlays(session)
    return sorted(shown, key=lambda d: getattr(d.instance, "zPosition", 0))


def describe(session):
    """The screen on top and the overlays shown on it, as text."""
    screen = session.current_dialog
    if screen is None or not screen.__dict__:
        return "(no screen)"
    out = []
    beneath = [d.__class__.__name__ for d, _ in session.dialog_stack if d.__dict__]
    if beneath:
        out.append("(over %s)" % " > ".join(beneath))
    out.extend(_dialog_block(screen))
    for d in overlays(session):
        out.extend(_dialog_block(d, "  ", "on top: "))
    return "\n".join(out)


def snapshot(session):
    """{(dialog class, widget name): lines} of what describe() shows."""
    screen = session.current_dialog
    if screen is None or not screen.__dict__:
        return {}
    snap = {}
    for n, d in enumerate([screen] + overlays(session)):
        key = "%d:%s" % (n, d.__class__.__name__)
        snap[(key, "")] = (d.getTitle() if hasattr(d, "getTitle") else "",)
        for label, lines in widgets(d):
            snap[(key, label)] = tuple(lines)
    return snap
