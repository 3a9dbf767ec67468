"""Images of the replay dialog's five bitmap buttons, each in four states.

For each button NAME there are NAMEU (up), NAMED (pressed), NAMEF (up with the keyboard focus)
and NAMEX (disabled), all 26 x 24 pixels in 16 colours, so that the buttons fit their row of the
dialog with a gap between them. The glyphs are those of a player's transport controls.
"""

from PIL import Image, ImageDraw

from .toolbar import INDEX

BUTTON_W, BUTTON_H = 26, 24
BUTTONS = ["BACKR", "BACK", "STOP", "NEXT", "NEXTR"]
STATES = ["U", "D", "F", "X"]


def _glyph(d, name, dx, dy, fill, edge):
    cx, cy = BUTTON_W // 2 + dx, BUTTON_H // 2 + dy

    def tri(x0, right):
        if right:
            pts = [(x0, cy - 5), (x0, cy + 5), (x0 + 6, cy)]
        else:
            pts = [(x0 + 6, cy - 5), (x0 + 6, cy + 5), (x0, cy)]
        d.polygon(pts, fill=fill, outline=edge)

    if name == "BACKR":
        tri(cx - 7, False)
        tri(cx, False)
    elif name == "BACK":
        tri(cx - 4, False)
    elif name == "STOP":
        d.rectangle([cx - 4, cy - 4, cx + 4, cy + 4], fill=fill, outline=edge)
    elif name == "NEXT":
        tri(cx - 3, True)
    elif name == "NEXTR":
        tri(cx - 7, True)
        tri(cx, True)


def _bevel(d, pressed):
    w, h = BUTTON_W - 1, BUTTON_H - 1
    k, wh, g, lt = INDEX["k"], INDEX["w"], INDEX["g"], INDEX["l"]
    if pressed:
        d.rectangle([0, 0, w, h], outline=k)
        d.line([(1, 1), (w - 1, 1)], fill=g)
        d.line([(1, 1), (1, h - 1)], fill=g)
    else:
        d.line([(0, 0), (w - 1, 0)], fill=wh)
        d.line([(0, 0), (0, h - 1)], fill=wh)
        d.line([(0, h), (w, h)], fill=k)
        d.line([(w, 0), (w, h)], fill=k)
        d.line([(1, 1), (w - 2, 1)], fill=lt)
        d.line([(1, 1), (1, h - 2)], fill=lt)
        d.line([(1, h - 1), (w - 1, h - 1)], fill=g)
        d.line([(w - 1, 1), (w - 1, h - 1)], fill=g)


def image(name, state):
    im = Image.new("P", (BUTTON_W, BUTTON_H), INDEX["."])
    d = ImageDraw.Draw(im)
    pressed = state == "D"
    _bevel(d, pressed)
    stop = name == "STOP"
    fill = INDEX["r"] if stop else INDEX["b"]
    edge = INDEX["m"] if stop else INDEX["n"]
    if state == "X":
        # Disabled: the glyph in grey with a white shadow, as if pressed into the face.
        _glyph(d, name, 1, 1, INDEX["w"], INDEX["w"])
        _glyph(d, name, 0, 0, INDEX["g"], INDEX["g"])
    else:
        off = 1 if pressed else 0
        _glyph(d, name, off, off, fill, edge)
    if state == "F":
        for x in range(4, BUTTON_W - 4, 2):
            d.point([(x, 3), (x, BUTTON_H - 4)], fill=INDEX["k"])
        for y in range(3, BUTTON_H - 3, 2):
            d.point([(4, y), (BUTTON_W - 5, y)], fill=INDEX["k"])
    return im


def all_images():
    return [(name + state, image(name, state)) for name in BUTTONS for state in STATES]
