"""Piece images and masks: one five-sided piece shape, several typefaces, every size class.

A piece is drawn at several times its final size and reduced, so edges and strokes are smooth;
the mask is the same outline cut at half coverage, so every pixel is either piece or not. The
inverted image of gote is the upright one turned a half turn, so both sides match exactly.
"""

import random

from PIL import Image, ImageDraw

from . import fonts

# Cell size of each size class, the size of one piece image in pixels.
SIZE_CLASSES = [(16, 17), (25, 26), (31, 32), (36, 39), (40, 45), (56, 62), (71, 78)]

# Piece images by index: the two-character name and the one-character name, and whether the
# name is written in red (promoted pieces). Index 0 is the second king 王, 8 the king 玉,
# 13 a copy of the gold that is never drawn.
PIECES = [
    ("王将", "王", False),
    ("歩兵", "歩", False),
    ("香車", "香", False),
    ("桂馬", "桂", False),
    ("銀将", "銀", False),
    ("金将", "金", False),
    ("角行", "角", False),
    ("飛車", "飛", False),
    ("玉将", "玉", False),
    ("と金", "と", True),
    ("成香", "杏", True),
    ("成桂", "圭", True),
    ("成銀", "全", True),
    ("金将", "金", False),
    ("龍馬", "馬", True),
    ("龍王", "龍", True),
]

# Rank of each kind's piece size (mask index: 0 king, 1 pawn, 2 lance, 3 knight, 4 silver,
# 5 gold, 6 bishop, 7 rook): 0 is the king, the largest. Gold and silver share one outline, and
# so do bishop and rook, so that a promoted piece fits the mask of its unpromoted kind.
KIND_RANK = [0, 5, 4, 3, 2, 2, 1, 1]


class Style:
    def __init__(self, key, font, one_char, face_top, face_bottom, edge, outline, ink, red):
        self.key = key
        self.font = font
        self.one_char = one_char
        self.face_top = face_top
        self.face_bottom = face_bottom
        self.edge = edge
        self.outline = outline
        self.ink = ink
        self.red = red


# The typeface styles by their number in the settings: 0 ルヴァ, 1 デクス, 2 オスカ, 3 錦旗,
# 4 １字. Each has its own typeface and a slightly different wood tone of the face.
STYLES = [
    Style("ruva", "serif_bold", False, (250, 232, 178), (236, 208, 148), (204, 160, 98),
          (92, 58, 28), (24, 16, 10), (188, 24, 20)),
    Style("dex", "rounded", False, (248, 238, 204), (230, 216, 172), (196, 168, 112),
          (80, 62, 40), (18, 18, 22), (200, 30, 36)),
    Style("oska", "brush", False, (252, 226, 156), (234, 200, 124), (206, 150, 80),
          (104, 60, 24), (30, 14, 6), (176, 20, 12)),
    Style("kinki", "retro", False, (246, 224, 182), (230, 202, 152), (196, 148, 100),
          (96, 52, 30), (34, 16, 16), (170, 16, 28)),
    Style("one", "antique", True, (249, 234, 190), (233, 212, 162), (200, 162, 108),
          (88, 60, 34), (20, 14, 10), (196, 28, 24)),
]
STYLE_RUVA, STYLE_DEX, STYLE_OSKA, STYLE_KINKI, STYLE_ONE = range(5)


def _oversample(cls):
    return 8 if cls <= 2 else 4


def piece_box(w, h, kind):
    """Width, height and top-left corner of a kind's piece inside a cell of w x h.

    Each rank is at least a pixel narrower than the one above it, so that even the smallest
    set tells a pawn from a lance by its size, as on a real board."""
    full_w = w - 1 if w < 30 else w - 2
    full_h = h - 1 if h < 30 else h - 2
    pw = full_w
    for rank in range(1, KIND_RANK[kind] + 1):
        pw = min(pw - 1, round(full_w * (1.0 - 0.036 * rank)))
    ph = round(full_h * (1.0 - 0.02 * KIND_RANK[kind]))
    return pw, ph, (w - pw) // 2, (h - ph + 1) // 2


def outline(pw, ph, x0, y0, inset=0.0):
    """The five corners of the piece: a flat base, sides leaning in, a roof to a point."""
    shoulder_y = 0.27 * ph
    lean = 0.10 * pw
    return [
        (x0 + lean + inset * 1.0, y0 + shoulder_y + inset * 0.6),
        (x0 + pw / 2.0, y0 + inset * 1.4),
        (x0 + pw - lean - inset * 1.0, y0 + shoulder_y + inset * 0.6),
        (x0 + pw - inset, y0 + ph - inset),
        (x0 + inset, y0 + ph - inset),
    ]


def _scaled(points, s):
    return [(x * s, y * s) for (x, y) in points]


def _glyph(font_name, ch):
    """The glyph of a character as a coverage image cropped to its ink."""
    size = 160
    f = fonts.font(font_name, size)
    im = Image.new("L", (size * 2, size * 2), 0)
    ImageDraw.Draw(im).text((size // 2, size // 4), ch, font=f, fill=255)
    box = im.getbbox()
    return im.crop(box)


_glyph_cache = {}


def glyph(font_name, ch):
    key = (font_name, ch)
    if key not in _glyph_cache:
        _glyph_cache[key] = _glyph(font_name, ch)
    return _glyph_cache[key]


def _face_texture(style, w, h, seed):
    """The piece face: lighter at the top, with a faint fine grain running lengthwise."""
    rng = random.Random(seed)
    columns = []
    value = 0.0
    for _ in range(w):
        value = 0.6 * value + rng.uniform(-1.0, 1.0)
        columns.append(value)
    im = Image.new("RGB", (w, h))
    px = im.load()
    top, bottom = style.face_top, style.face_bottom
    for y in range(h):
        t = y / max(1, h - 1)
        base = [top[i] + (bottom[i] - top[i]) * t for i in range(3)]
        for x in range(w):
            g = columns[x] * 3.0
            px[x, y] = tuple(max(0, min(255, round(base[i] + g))) for i in range(3))
    return im


def _blend(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def render(cls, style_no, index, one_char=None, size=None):
    """The upright image (RGB, black outside the piece) and mask (L, 255 on the piece).

    cls is the size class; size, when given, is a cell size of a picture or icon drawn with
    the detail of that class."""
    style = STYLES[style_no]
    if one_char is None:
        one_char = style.one_char
    w, h = size or SIZE_CLASSES[cls]
    kind = index % 8
    s = _oversample(cls)
    pw, ph, x0, y0 = piece_box(w, h, kind)
    big = (w * s, h * s)

    shape = Image.new("L", big, 0)
    ImageDraw.Draw(shape).polygon(_scaled(outline(pw, ph, x0, y0), s), fill=255)
    mask = shape.resize((w, h), Image.BOX).point(lambda v: 255 if v >= 128 else 0)

    # Outline colour everywhere, then the chamfer, then the face, so that the pixels along
    # the rim take the rim's colour when the picture is reduced.
    img = Image.new("RGB", big, style.outline)
    rim = 1.0 if cls < 5 else 1.4
    chamfer = rim + (0.0 if cls < 3 else 1.0 if cls < 5 else 1.6)
    draw = ImageDraw.Draw(img)
    draw.polygon(_scaled(outline(pw, ph, x0, y0, rim), s), fill=style.edge)
    face = _face_texture(style, w, h, seed=1000 * style_no + 37 * cls + index)
    face_big = face.resize(big, Image.NEAREST)
    face_shape = Image.new("L", big, 0)
    ImageDraw.Draw(face_shape).polygon(_scaled(outline(pw, ph, x0, y0, chamfer), s), fill=255)
    if cls >= 3:
        # Light falls from the upper left: the lower right chamfer is darker.
        shadow = Image.new("L", big, 0)
        off = (chamfer - rim) * s * 0.7
        ImageDraw.Draw(shadow).polygon(
            [(x - off, y - off) for (x, y) in _scaled(outline(pw, ph, x0, y0, chamfer), s)],
            fill=255)
        dark = Image.new("RGB", big, _blend(style.edge, style.outline, 0.35))
        lower_right = Image.new("L", big, 0)
        ImageDraw.Draw(lower_right).polygon(_scaled(outline(pw, ph, x0, y0, rim), s), fill=255)
        lower_right.paste(0, mask=shadow)
        img.paste(dark, mask=lower_right)
    img.paste(face_big, mask=face_shape)

    name = PIECES[index][1] if one_char else PIECES[index][0]
    ink = style.red if PIECES[index][2] else style.ink
    _draw_name(img, style, name, ink, pw, ph, x0, y0, s, cls)

    small = img.resize((w, h), Image.BOX)
    black = Image.new("RGB", (w, h), (0, 0, 0))
    black.paste(small, mask=mask)
    return black, mask


def _draw_name(img, style, name, ink, pw, ph, x0, y0, s, cls):
    if len(name) == 1:
        # One large character in the body of the piece, below the roof.
        boxes = [(0.19, 0.33, 0.81, 0.90)]
        widen = 1.1
    else:
        boxes = [(0.19, 0.25, 0.81, 0.585), (0.19, 0.605, 0.81, 0.94)]
        widen = 1.35
    colour = Image.new("RGB", img.size, ink)
    # Small pieces get darker strokes, since reduction thins them out.
    boost = 1.3 if cls >= 4 else 1.45 if cls >= 2 else 1.6
    for ch, (l, t, r, b) in zip(name, boxes):
        g = glyph(style.font, ch)
        bw, bh = (r - l) * pw * s, (b - t) * ph * s
        sy = bh / g.height
        sx = min(bw / g.width, sy * widen)
        sy = min(sy, sx * 1.15)
        gw, gh = max(1, round(g.width * sx)), max(1, round(g.height * sy))
        scaled = g.resize((gw, gh), Image.LANCZOS)
        scaled = scaled.point(lambda v: min(255, round(v * boost)))
        cx = (x0 + (l + r) / 2 * pw) * s
        cy = (y0 + (t + b) / 2 * ph) * s
        img.paste(colour.crop((0, 0, gw, gh)), (round(cx - gw / 2), round(cy - gh / 2)), scaled)
