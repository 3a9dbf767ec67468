"""Piece sheets: every image and mask of one set on one bitmap, in the tall layout.

A tall sheet has 8 columns and 6 rows of cells of the set's size class. Rows 0 and 1 hold the
upright images (indexes 0-7 and 8-15), row 2 the upright masks, rows 3 to 5 the same for the
inverted pieces. Within a row the column of index i (or i - 8) is TALL_COLUMN[i], which puts
each kind's mask under its images.
"""

from PIL import Image

from . import pieces
from .pieces import STYLE_DEX, STYLE_KINKI, STYLE_ONE, STYLE_OSKA, STYLE_RUVA

TALL_COLUMN = [0, 7, 6, 5, 4, 3, 2, 1]

# (resource name, size class, style, one-character names, bits per pixel)
SHEETS = [
    ("SSS", 0, STYLE_RUVA, True, 4),
    ("SS", 1, STYLE_RUVA, True, 4),
    ("S_1", 2, STYLE_ONE, True, 4),
    ("S_2", 2, STYLE_RUVA, False, 4),
]
_STYLE_NAMES = [("RUVA", STYLE_RUVA), ("DEX", STYLE_DEX), ("OSKA", STYLE_OSKA), ("1", STYLE_ONE)]
for _prefix, _cls, _bits in (("M", 3, 4), ("L", 4, 8), ("LL", 5, 8), ("SL", 6, 8)):
    for _suffix, _style in _STYLE_NAMES:
        SHEETS.append(("%s_%s" % (_prefix, _suffix), _cls, _style, _style == STYLE_ONE, _bits))
for _prefix, _cls in (("M", 3), ("L", 4), ("LL", 5), ("SL", 6)):
    for _suffix, _style in _STYLE_NAMES[:3] + [("KINKI", STYLE_KINKI), ("1", STYLE_ONE)]:
        _name = "%s_%s24" % (_prefix, _suffix)
        if _style == STYLE_ONE:
            _name = "SL_124" if _prefix == "SL" else "%s_1-24" % _prefix
        SHEETS.append((_name, _cls, _style, _style == STYLE_ONE, 24))

# The per-image set: names by piece index and by mask index.
IMAGE_NAMES = ["Ou", "Fu", "Ky", "Ke", "Gi", "Ki", "Ka", "Hi",
               "Gy", "To", "NKy", "NKe", "NGi", "Ki", "Uma", "Ryu"]
MASK_NAMES = ["Gy", "Fu", "Ky", "Ke", "Ki", "Ki", "Hi", "Hi"]
PER_IMAGE_CLASS = 2
PER_IMAGE_STYLE = STYLE_RUVA


def _blend(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def _darker(c, d):
    return tuple(max(0, v - d) for v in c)


def _lighter(c, d):
    return tuple(min(255, v + d) for v in c)


def palette(style_no, colours):
    """The colour table of a palette sheet: black and white first (for the masks and the
    area around each piece), then the shades of the face, rim, ink and red ink."""
    st = pieces.STYLES[style_no]
    mid = _blend(st.face_top, st.face_bottom, 0.5)
    if colours == 16:
        cols = [(0, 0, 0), (255, 255, 255)]
        cols += [_blend(st.face_top, st.face_bottom, t) for t in (0.0, 0.33, 0.67, 1.0)]
        cols += [st.edge, _blend(st.edge, st.outline, 0.35), st.outline]
        cols += [st.ink, _blend(st.ink, mid, 0.4), _blend(st.ink, mid, 0.7)]
        cols += [st.red, _blend(st.red, mid, 0.4), _blend(st.red, mid, 0.7)]
        cols += [_blend(st.edge, st.face_bottom, 0.5)]
        return cols
    cols = [(0, 0, 0), (255, 255, 255)]
    cols += [_blend(st.face_top, st.face_bottom, t / 7.0) for t in range(8)]
    cols += [st.edge, _blend(st.edge, st.face_bottom, 0.5), _blend(st.edge, st.outline, 0.35),
             st.outline, _blend(st.outline, st.edge, 0.5)]
    cols += [st.ink] + [_blend(st.ink, mid, t) for t in (0.2, 0.35, 0.5, 0.65, 0.8)]
    cols += [st.red] + [_blend(st.red, mid, t) for t in (0.2, 0.35, 0.5, 0.65, 0.8)]
    cols += [_blend(st.outline, st.face_top, 0.5), _blend(st.ink, st.edge, 0.5),
             _blend(st.red, st.edge, 0.5), _lighter(st.face_top, 4),
             _darker(st.face_bottom, 6)]
    assert len(cols) == 32
    return cols


class Nearest:
    """Maps colours to the nearest palette entry from index 2 on (never to the pure black and
    white that mark the mask), weighting green most as the eye does."""

    def __init__(self, cols):
        self.cols = cols
        self.cache = {}

    def __call__(self, c):
        hit = self.cache.get(c)
        if hit is None:
            best, best_d = 2, None
            for i in range(2, len(self.cols)):
                p = self.cols[i]
                d = 3 * (c[0] - p[0]) ** 2 + 4 * (c[1] - p[1]) ** 2 + 2 * (c[2] - p[2]) ** 2
                if best_d is None or d < best_d:
                    best, best_d = i, d
            hit = self.cache[c] = best
        return hit


def cells(cls, style_no, one_char):
    """The 16 upright images and 8 upright masks of a set (images RGB, masks L)."""
    images, masks = [], [None] * 8
    for index in range(16):
        source = 5 if index == 13 else index  # index 13 is a copy of the gold
        im, mask = pieces.render(cls, style_no, source, one_char)
        images.append(im)
        if index < 8:
            masks[index] = mask
    return images, masks


def _indexed(im, mask, nearest):
    """A piece image as palette indexes: 0 (black) off the piece, the nearest shade on it."""
    out = Image.new("P", im.size, 0)
    src, m, dst = im.load(), mask.load(), out.load()
    for y in range(im.size[1]):
        for x in range(im.size[0]):
            if m[x, y]:
                dst[x, y] = nearest(src[x, y])
    return out


def build(cls, style_no, one_char, bits):
    """The sheet image and its colour table (None at 24 bits)."""
    w, h = pieces.SIZE_CLASSES[cls]
    images, masks = cells(cls, style_no, one_char)
    if bits == 24:
        sheet = Image.new("RGB", (8 * w, 6 * h), (0, 0, 0))
        cols = None
        conv_image = lambda im, m: im
        conv_mask = lambda m: Image.merge("RGB", [m.point(lambda v: 0 if v else 255)] * 3)
    else:
        cols = palette(style_no, 16 if bits == 4 else 32)
        nearest = Nearest(cols)
        sheet = Image.new("P", (8 * w, 6 * h), 0)
        conv_image = lambda im, m: _indexed(im, m, nearest)
        conv_mask = lambda m: m.point(lambda v: 0 if v else 1)
    for turned in (0, 1):
        row0 = 3 * turned
        for index in range(16):
            im, m = images[index], masks[index % 8]
            cell = conv_image(im, m)
            if turned:
                cell = cell.transpose(Image.ROTATE_180)
            col = TALL_COLUMN[index % 8]
            sheet.paste(cell, (col * w, (row0 + index // 8) * h))
        for k in range(8):
            cell = conv_mask(masks[k])
            if turned:
                cell = cell.transpose(Image.ROTATE_180)
            sheet.paste(cell, (TALL_COLUMN[k] * w, (row0 + 2) * h))
    return sheet, cols


def cut_per_image(sheet):
    """The per-image set from a class-2 palette sheet: (name, image) pairs."""
    w, h = pieces.SIZE_CLASSES[PER_IMAGE_CLASS]
    out = []

    def cell(col, row):
        return sheet.crop((col * w, row * h, (col + 1) * w, (row + 1) * h))

    for turned, prefix in ((0, "s"), (1, "g")):
        row0 = 3 * turned
        seen = set()
        for index in range(16):
            name = prefix + IMAGE_NAMES[index]
            if name in seen:
                continue
            seen.add(name)
            out.append((name, cell(TALL_COLUMN[index % 8], row0 + index // 8)))
        for k in range(8):
            name = prefix + MASK_NAMES[k] + "Mask"
            if name in seen:
                continue
            seen.add(name)
            out.append((name, cell(TALL_COLUMN[k], row0 + 2)))
    return out
