"""A picture of the screen as the receiver would lay it out.

draw(path, screen=None) paints the desktop (its size from the stand-in) with the screen on top
and the shown overlays of the current session over it (or only `screen` when one is given), and
writes the picture to `path` in the format its file ending names (.png, .jpg, ...).

Each dialog is painted as its window: the window's background and its widgets in z order (layout
order for equal z), clipped to the window; unless the layout says flags="wfNoBorder", a frame
round it and, when it has a title, a title bar above it. Only widgets that are shown and that
the layout places are painted: a component without a layout entry has no place on a receiver's
screen. Labels show their text in their font size, with the
layout's halign/valign/noWrap and the colour escapes ("\\c" + 8 digits) of the text; lists show
the page holding the cursor with the selected row marked; pictures (the pixmaps a widget was
given, which name their file) are drawn at their size, scaled down to fit a smaller widget; a
transparent widget with a background colour (a selection frame) shows as its outline.

The fonts are DejaVu Sans when it is installed (Debian's fonts-dejavu-core), else PIL's
built-in bitmap font scaled to the font size."""
import os
import re
import tempfile

from PIL import Image, ImageDraw, ImageFont

DESKTOP_COLOUR = (0, 0, 0)
WINDOW_COLOUR = (16, 24, 40)
TITLE_BAR_COLOUR = (15, 95, 165)
TITLE_BAR_HEIGHT = 40
TEXT_COLOUR = (255, 255, 255)
SELECTION_COLOUR = (42, 90, 154)
SLIDER_COLOUR = (15, 95, 165)
FOLDER_COLOUR = (230, 190, 80)
# The width of a file list's icon column: the name of a row begins after it (where the file
# manager lays its scrolling name over a long one).
FILE_ICON_COLUMN = 75

NAMED_COLOURS = {
    "black": (0, 0, 0), "white": (255, 255, 255), "red": (255, 0, 0), "green": (0, 255, 0),
    "blue": (0, 0, 255), "yellow": (255, 255, 0), "grey": (128, 128, 128), "gray": (128, 128, 128),
    "transparent": None,
}


# ---------------------------------------------------------------------------------------------
# Fonts and colours
# ---------------------------------------------------------------------------------------------

_fonts = {}


class _ScaledBitmapFont:
    """PIL's built-in bitmap font drawn at another height: text is painted small, then scaled."""

    def __init__(self, size):
        self.base = ImageFont.load_default()
        self.size = size
        box = self.base.getbbox("Ag")
        self.scale = size / max(1, box[3] - box[1] + 2)

    def getlength(self, text):
        return self.base.getlength(text) * self.scale

    def paint(self, canvas, xy, text, colour):
        w = max(1, int(self.base.getlength(text)) + 1)
        h = self.base.getbbox("Ag")[3] + 2
        mask = Image.new("L", (w, h), 0)
        ImageDraw.Draw(mask).text((0, 0), text, fill=255, font=self.base)
        mask = mask.resize((max(1, int(w * self.scale)), max(1, int(h * self.scale))))
        canvas.paste(Image.new("RGB", mask.size, colour), (int(xy[0]), int(xy[1])), mask)


class _TrueTypeFont:
    def __init__(self, font):
        self.font = font

    def getlength(self, text):
        return self.font.getlength(text)

    def paint(self, canvas, xy, text, colour):
        ImageDraw.Draw(canvas).text(xy, text, fill=colour, font=self.font)


def font(size):
    size = max(6, int(size))
    if size not in _fonts:
        try:
            _fonts[size] = _TrueTypeFont(ImageFont.truetype("DejaVuSans.ttf", size))
        except OSError:
            _fonts[size] = _ScaledBitmapFont(size)
    return _fonts[size]


def parse_colour(value, default=None):
    """A layout colour ("#AARRGGBB", "#RRGGBB" or a name) as (r, g, b); None for a fully
    transparent one (alpha FF) or "transparent"; `default` when it cannot be read."""
    if value is None:
        return default
    value = value.strip()
    if value.startswith("#"):
        digits = value[1:]
        try:
            n = int(digits, 16)
        except ValueError:
            return default
        if len(digits) == 8 and (n >> 24) == 0xFF:
            return None
        if len(digits) in (6, 8):
            return ((n >> 16) & 255, (n >> 8) & 255, n & 255)
        return default
    return NAMED_COLOURS.get(value.lower(), default)


def _nibble(ch):
    # The host reads the digits of a colour escape as ch - '0': "?" is 15 and ";" is 11; hex
    # letters are read as hex digits.
    if "0" <= ch <= "?":
        return ord(ch) - ord("0")
    if ch.lower() in "abcdef":
        return int(ch, 16)
    return 0


_ESCAPE = re.compile(r"\\c(.{8})", re.S)


def coloured_runs(text, colour):
    """The text split at its colour escapes: [(colour, piece), ...]."""
    runs, at = [], 0
    for m in _ESCAPE.finditer(text):
        if m.start() > at:
            runs.append((colour, text[at:m.start()]))
        n = 0
        for ch in m.group(1):
            n = (n << 4) | _nibble(ch)
        colour = ((n >> 16) & 255, (n >> 8) & 255, n & 255)
        at = m.end()
    if at < len(text):
        runs.append((colour, text[at:]))
    return runs


# ---------------------------------------------------------------------------------------------
# Text layout
# ---------------------------------------------------------------------------------------------


def layout_lines(runs, fnt, width, wrap):
    """Lines of (colour, piece) runs: broken at line feeds and, when wrapping, between words
    where the next word would pass `width` (a word longer than the width keeps its own line)."""
    lines, line, line_w = [], [], 0.0
    for colour, text in runs:
        for piece in re.split(r"(\n|\s+)", text):
            if not piece:
                continue
            if piece == "\n":
                lines.append(line)
                line, line_w = [], 0.0
                continue
            w = fnt.getlength(piece)
            if wrap and line and line_w + w > width and not piece.isspace():
                lines.append(line)
                line, line_w = [], 0.0
            if wrap and not line and piece.isspace():
                continue   # no blank at the start of a wrapped line
            line.append((colour, piece))
            line_w += w
    lines.append(line)
    return lines


def paint_text(canvas, box, text, size, colour, halign="left", valign="top", wrap=True):
    """Paints `text` into box (x, y, w, h), clipped to it."""
    x, y, w, h = box
    if w <= 0 or h <= 0 or not text:
        return
    fnt = font(size)
    line_h = size + 8     # the stand-in's line height (eLabel.calculateSize)
    lines = layout_lines(coloured_runs(text, colour), fnt, w, wrap)
    total = line_h * len(lines)
    top = {"center": (h - total) // 2, "bottom": h - total}.get(valign, 0)
    layer = canvas.crop((x, y, x + w, y + h))
    for i, line in enumerate(lines):
        line_w = sum(fnt.getlength(p) for _, p in line)
        left = {"center": (w - line_w) / 2, "right": w - line_w}.get(halign, 0)
        ly = top + i * line_h + 4
        if ly > h or ly + line_h < 0:
            continue
        for col, piece in line:
            fnt.paint(layer, (left, ly), piece, col)
            left += fnt.getlength(piece)
    canvas.paste(layer, (x, y))


# ---------------------------------------------------------------------------------------------
# Widgets
# ---------------------------------------------------------------------------------------------


def list_rows(component):
    """(rows, cursor index, folder marks) of a list component, or None for a component that is no
    list; the marks are None but for a file list, where each row says whether it is a folder."""
    from Components.EpgList import EPGList
    from Components.MenuList import MenuList
    from standin.screen_text import folder_row, row_text
    rows = getattr(component, "standin_rows", None)
    if rows is not None:
        entries = getattr(component, "list", None) or []
        marks = [folder_row(e) for e in entries] if any(folder_row(e) for e in entries) else None
        return [str(r) for r in rows()], component.getSelectionIndex(), marks
    if isinstance(component, MenuList):
        return [row_text(e) for e in component.l.getList()], component.getSelectionIndex(), None
    if isinstance(component, EPGList):
        return [e.getEventName() for e in component.events], component.index, None
    return None


def paint_icon(canvas, box, folder):
    """A file list's row icon: a folder's tab and body, or a sheet for any other row."""
    x, y, w, h = box
    draw = ImageDraw.Draw(canvas)
    side = max(8, min(w, h) * 2 // 5)
    left, top = x + (w - side) // 2, y + (h - side) // 2
    if folder:
        draw.rectangle((left, top, left + side // 2, top + side // 5), fill=FOLDER_COLOUR)
        draw.rectangle((left, top + side // 6, left + side, top + side), fill=FOLDER_COLOUR)
    else:
        draw.rectangle((left + side // 6, top, left + side - side // 6, top + side), outline=TEXT_COLOUR, width=2)


def paint_rows(canvas, box, rows, cursor, item_height, size, colour, selection=True, folders=None):
    """The page of rows holding the cursor, the selected row on the selection colour. With
    `folders` (a file list), each row begins with its icon in a column of its own, and the name
    follows it, as a receiver's file list draws it."""
    x, y, w, h = box
    item_height = max(1, item_height)
    page = max(1, h // item_height)
    first = (cursor // page) * page if cursor >= 0 else 0
    indent = FILE_ICON_COLUMN if folders is not None else 10
    for i, row in enumerate(rows[first:first + page]):
        top = y + i * item_height
        if selection and first + i == cursor:
            ImageDraw.Draw(canvas).rectangle((x, top, x + w - 1, top + item_height - 1), fill=SELECTION_COLOUR)
        if folders is not None and first + i < len(folders):
            paint_icon(canvas, (x, top, FILE_ICON_COLUMN, item_height), folders[first + i])
        paint_text(canvas, (x + indent, top, max(0, w - indent - 10), item_height), row, size, colour,
                   valign="center", wrap=False)


def paint_picture(canvas, box, pixmap):
    path = getattr(pixmap, "path", None)
    if not path or not os.path.isfile(path):
        return
    x, y, w, h = box
    try:
        with Image.open(path) as im:
            picture = im.convert("RGBA")
    except Exception:
        return   # a picture the host could not draw either
    if picture.width > w or picture.height > h:
        picture.thumbnail((max(1, w), max(1, h)))
    canvas.paste(picture, (x, y), picture)


def _font_size(instance, attrs, default):
    return instance.font_size if "font" in attrs else default


def paint_widget(canvas, screen, component, instance, origin):
    from Components.ScrollLabel import ScrollLabel
    from enigma import eLabel, eListbox, ePixmap, eSlider
    import skin
    attrs = getattr(instance, "skin_attributes", {})
    pos, size = instance.getAbsolutePosition(), instance.size()
    box = (pos.x() - origin[0], pos.y() - origin[1], size.width(), size.height())
    if box[2] <= 0 or box[3] <= 0:
        return
    colour = parse_colour(attrs.get("foregroundColor"), TEXT_COLOUR) or TEXT_COLOUR
    background = parse_colour(attrs.get("backgroundColor"))
    draw = ImageDraw.Draw(canvas)
    rect = (box[0], box[1], box[0] + box[2] - 1, box[1] + box[3] - 1)
    if background is not None:
        if attrs.get("transparent") in ("1", "true"):
            # A transparent widget with a colour (a selection frame) shows as its outline.
            draw.rectangle(rect, outline=background, width=3)
        else:
            draw.rectangle(rect, fill=background)
    halign, valign = attrs.get("halign", "left"), attrs.get("valign", "top")
    wrap = attrs.get("noWrap") not in ("1", "true")

    if isinstance(component, skin.SourceRenderer) and component.render == "Listbox":
        source = component.source
        index, _, font_size = component.row_template()
        rows = [str(e[index]) if isinstance(e, (tuple, list)) and len(e) > index else str(e) for e in source.list]
        paint_rows(canvas, box, rows, source.index, instance.item_height, font_size, colour)
        return
    rows = list_rows(component) if component is not None else None
    if rows is not None or isinstance(instance, eListbox):
        rows, cursor, folders = rows or ([], 0, None)
        item_height = getattr(instance, "item_height", 25)
        font_size = _font_size(instance, attrs, max(12, min(30, item_height - 12)))
        paint_rows(canvas, box, rows, cursor, item_height, font_size, colour,
                   getattr(instance, "selection_enabled", 1), folders)
        return
    if isinstance(component, ScrollLabel):
        paint_text(canvas, box, component.visible_text(), instance.font_size, colour, halign, valign, wrap)
    elif isinstance(instance, eLabel):
        paint_text(canvas, box, instance.text(), instance.font_size, colour, halign, valign, wrap)
    elif isinstance(instance, ePixmap):
        pixmap = instance.pixmap
        if pixmap is None and os.path.isabs(attrs.get("pixmap", "")):
            pixmap = type("LayoutPicture", (), {"path": attrs["pixmap"]})()
        paint_picture(canvas, box, pixmap)
    elif isinstance(instance, eSlider):
        low, high = getattr(instance, "range", (0, 100))
        value = getattr(instance, "value", low)
        share = 0 if high <= low else min(1.0, max(0.0, (value - low) / (high - low)))
        draw.rectangle(rect, outline=SLIDER_COLOUR, width=2)
        if share:
            draw.rectangle((rect[0], rect[1], rect[0] + int((box[2] - 1) * share), rect[3]), fill=SLIDER_COLOUR)


def widgets(screen):
    """(component, widget) pairs of what the screen shows, in painting order: by z, then in
    layout order (renderers of sources first, as the screen creates them)."""
    from Components.GUIComponent import GUIComponent
    found = [(r, r.instance) for r in screen.renderer]
    found += [(c, c.instance) for c in screen.values() if isinstance(c, GUIComponent)]
    shown = [(c, w) for c, w in found
             if w is not None and w.isVisible() and hasattr(w, "skin_attributes")]
    return sorted(shown, key=lambda cw: cw[1].zPosition)   # sorted() keeps equal z in order


def paint_screen(canvas, screen):
    """Paints the window and its widgets; the widgets are clipped to the window, as the host
    clips a child widget to its parent."""
    window = screen.instance
    pos, size = window.position(), window.size()
    attrs = dict(getattr(screen, "skinAttributes", None) or [])
    x, y, w, h = pos.x(), pos.y(), size.width(), size.height()
    if w <= 0 or h <= 0:
        return
    background = parse_colour(attrs.get("backgroundColor"), WINDOW_COLOUR)
    layer = canvas.crop((x, y, x + w, y + h))
    if background is not None:
        layer.paste(background, (0, 0, w, h))
    for component, widget in widgets(screen):
        paint_widget(layer, screen, component, widget, (x, y))
    canvas.paste(layer, (x, y))
    if "wfNoBorder" not in attrs.get("flags", ""):
        draw = ImageDraw.Draw(canvas)
        draw.rectangle((x - 2, y - 2, x + w + 1, y + h + 1), outline=TITLE_BAR_COLOUR, width=2)
        title = window.getTitle()
        if title and y >= TITLE_BAR_HEIGHT + 2:
            top = y - 2 - TITLE_BAR_HEIGHT
            draw.rectangle((x - 2, top, x + w + 1, y - 3), fill=TITLE_BAR_COLOUR)
            paint_text(canvas, (x + 10, top, w - 20, TITLE_BAR_HEIGHT), title, 26, TEXT_COLOUR,
                       valign="center", wrap=False)


def shown_dialogs(session):
    """The shown dialogs of the session, bottom first: by the window's zPosition, the open
    screens below the dialogs they instantiated, each kind in the order they were made."""
    import standin
    stack = {id(d) for d, _ in session.dialog_stack} | {id(session.current_dialog)}
    made = [d for d in standin.dialogs(session) if d.instance is not None and d.instance.isVisible()]
    if session.current_dialog is not None and session.current_dialog not in made and session.current_dialog.__dict__:
        made.insert(0, session.current_dialog)

    def z(d):
        try:
            return int(dict(getattr(d, "skinAttributes", None) or []).get("zPosition", 0))
        except ValueError:
            return 0
    return sorted(made, key=lambda d: (z(d), 0 if id(d) in stack else 1))


def picture(screen=None):
    """The desktop picture (a PIL image): `screen` alone, or every shown dialog of the session."""
    import standin
    from enigma import getDesktop
    desktop = getDesktop(0).size()
    canvas = Image.new("RGB", (desktop.width(), desktop.height()), DESKTOP_COLOUR)
    if screen is not None:
        layers = [screen]
    elif standin.session is not None:
        layers = shown_dialogs(standin.session)
    else:
        layers = []
    for dialog in layers:
        if dialog.__dict__ and dialog.instance is not None:
            paint_screen(canvas, dialog)
    return canvas


def draw(path, screen=None):
    """Writes the picture of the screen to `path`, through a private temporary file in the same
    folder renamed into place (a link planted at the name is replaced, never followed)."""
    path = os.fspath(path)
    fmt = Image.registered_extensions().get(os.path.splitext(path)[1].lower())
    if fmt is None:
        raise ValueError("unknown picture file ending: %s" % path)
    image = picture(screen)
    folder = os.path.dirname(os.path.abspath(path))
    try:
        fd, temp = tempfile.mkstemp(dir=folder, prefix=".shot-")
    except OSError as e:
        # The error names the path asked for, not the temporary file that could not be made.
        raise type(e)(e.errno, e.strerror, path) from None
    try:
        with os.fdopen(fd, "wb") as out:
            image.save(out, format=fmt)
        os.chmod(temp, 0o644)
        os.replace(temp, path)
    except BaseException:
        os.unlink(temp)
        raise
    return path
