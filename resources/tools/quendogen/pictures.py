"""The three pictures of the about box, the splash screen and the opening screen.

Each is plain artwork of our own: the name Quendo in a plain typeface beside a small corner of
a shogi board drawn with the program's own pieces and wood. They are 8-bit bitmaps with their
own 256-colour tables, made by reducing the drawing to its 256 most needed colours.
"""

from PIL import Image, ImageDraw

from . import fonts, pieces, wood

PICTURES = [("about256", 360, 160), ("OSTREL", 404, 269), ("Opening256", 480, 360)]

_wood_cache = {}


def _wood_rgb(grain_no):
    if grain_no not in _wood_cache:
        im, cols = wood.render(wood.GRAINS[grain_no])
        flat = [v for c in cols for v in c]
        im.putpalette(flat + [0] * (768 - len(flat)))
        _wood_cache[grain_no] = im.convert("RGB")
    return _wood_cache[grain_no]


def _gradient(w, h, top, bottom):
    im = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(im)
    for y in range(h):
        t = y / max(1, h - 1)
        d.line([(0, y), (w - 1, y)], fill=tuple(round(top[i] + (bottom[i] - top[i]) * t)
                                                for i in range(3)))
    return im


def _board(img, x, y, cols, rows, cw, ch, placed, grain_no=0, star=None):
    """A corner of a board: wood, grid lines, a star point and pieces on some squares.

    placed holds (column, row, piece index, turned) with column and row from the top left."""
    w, h = cols * cw + 1, rows * ch + 1
    src = _wood_rgb(grain_no)
    img.paste(src.crop((200, 100, 200 + w + 8, 100 + h + 8)), (x - 4, y - 4))
    d = ImageDraw.Draw(img)
    d.rectangle([x - 5, y - 5, x + w + 4, y + h + 4], outline=(70, 40, 16))
    for c in range(cols + 1):
        d.line([(x + c * cw, y), (x + c * cw, y + h - 1)], fill=(40, 24, 10))
    for r in range(rows + 1):
        d.line([(x, y + r * ch), (x + w - 1, y + r * ch)], fill=(40, 24, 10))
    if star:
        sx, sy = x + star[0] * cw, y + star[1] * ch
        d.ellipse([sx - 2, sy - 2, sx + 2, sy + 2], fill=(40, 24, 10))
    for (c, r, index, turned) in placed:
        im, mask = pieces.render(6, pieces.STYLE_RUVA, index, size=(cw - 3, ch - 3))
        if turned:
            im, mask = im.transpose(Image.ROTATE_180), mask.transpose(Image.ROTATE_180)
        img.paste(im, (x + c * cw + 2, y + r * ch + 2), mask)


def _text(img, xy, text, font_name, size, fill, shadow=None, anchor="la"):
    d = ImageDraw.Draw(img)
    f = fonts.font(font_name, size)
    if shadow:
        d.text((xy[0] + 2, xy[1] + 2), text, font=f, fill=shadow, anchor=anchor)
    d.text(xy, text, font=f, fill=fill, anchor=anchor)


def about():
    # The program writes its version in white at (300, 110) of the picture, so that corner
    # stays dark and empty.
    img = _gradient(360, 160, (44, 32, 26), (22, 16, 14))
    _board(img, 18, 18, 2, 2, 60, 64, [(0, 0, 8, False), (1, 1, 5, False)], star=(1, 1))
    _text(img, (156, 28), "Quendo", "latin_bold", 44, (246, 236, 214), shadow=(0, 0, 0))
    _text(img, (158, 86), "将棋", "serif_bold", 28, (214, 176, 120))
    d = ImageDraw.Draw(img)
    d.line([(156, 80), (340, 80)], fill=(150, 110, 70))
    return img


def splash():
    img = _gradient(404, 269, (246, 242, 234), (222, 214, 200))
    d = ImageDraw.Draw(img)
    d.rectangle([6, 6, 397, 262], outline=(150, 120, 90))
    _text(img, (202, 78), "Quendo", "latin_bold", 64, (60, 40, 28), anchor="mm")
    d.line([(92, 124), (312, 124)], fill=(170, 130, 90))
    _board(img, 112, 144, 4, 2, 45, 49,
           [(0, 1, 1, False), (1, 1, 1, False), (2, 0, 1, True), (3, 1, 4, False)],
           grain_no=0, star=(2, 1))
    return img


def opening():
    img = _gradient(480, 360, (52, 36, 26), (18, 12, 10))
    # The corner of gote's camp in the starting position, with the first pawns advanced.
    placed = [(c, 0, k, True) for c, k in enumerate((2, 3, 4, 5, 0))]
    placed += [(1, 1, 7, True), (0, 2, 1, True), (1, 2, 1, True), (2, 3, 1, True),
               (3, 2, 1, True), (4, 2, 1, True), (2, 4, 1, False)]
    _board(img, 28, 40, 5, 5, 50, 56, placed, grain_no=0, star=(3, 3))
    _text(img, (300, 62), "Quendo", "latin_bold", 40, (248, 238, 216), shadow=(0, 0, 0))
    _text(img, (302, 116), "将棋", "serif_bold", 46, (222, 182, 122))
    d = ImageDraw.Draw(img)
    d.line([(300, 108), (460, 108)], fill=(160, 120, 80))
    return img


def indexed(img):
    """The picture reduced to at most 256 colours and its colour table."""
    p = img.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    flat = p.getpalette()
    cols = [tuple(flat[i:i + 3]) for i in range(0, len(flat), 3)][:256]
    return p, cols


def build(name):
    return indexed({"about256": about, "OSTREL": splash, "Opening256": opening}[name]())
