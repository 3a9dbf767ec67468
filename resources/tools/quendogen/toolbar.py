"""Toolbar image strips: 16 x 15 pixel images side by side, 16 colours.

The strip of the main toolbar (bitmap 128) holds images 0 to 14 for its 15 buttons in button
order, two unused places (15, 16) and the three stop images that replace the hint and mate
buttons while the program computes: 17 stop thinking, 18 stop solving, 19 stop waiting for a
remote move. The replay toolbar's strip (199) holds its nine buttons in order. The light grey
background is the colour that the toolbar shows as transparent.
"""

from PIL import Image, ImageDraw

IMAGE_W, IMAGE_H = 16, 15

# Colour letters of the pixel maps, and the 16-colour table (entry 0 is the background).
COLOURS = [
    (".", (192, 192, 192)), ("k", (0, 0, 0)), ("w", (255, 255, 255)), ("g", (128, 128, 128)),
    ("l", (224, 224, 224)), ("m", (128, 0, 0)), ("r", (224, 32, 32)), ("y", (255, 224, 64)),
    ("o", (176, 128, 32)), ("G", (32, 160, 48)), ("d", (0, 96, 32)), ("b", (40, 80, 208)),
    ("n", (0, 32, 128)), ("c", (120, 180, 240)), ("p", (236, 196, 132)), ("q", (150, 96, 40)),
]
PALETTE = [c for (_, c) in COLOURS]
INDEX = {ch: i for i, (ch, _) in enumerate(COLOURS)}

OPEN = """
................
................
.kkkk...........
kyyyyk..........
kyyyyykkkkkkk...
kyyyyyyyyyyyyk..
kyyykkkkkkkkkkkk
kyykoooooooooook
kykoooooooooook.
kkoooooooooook..
kkkkkkkkkkkkk...
................
................
................
................
"""
SAVE = """
................
.kkkkkkkkkkkkk..
.knwwwwwwwwwnk..
.knwgggggggwnk..
.knwwwwwwwwwnk..
.knwgggggggwnk..
.knnnnnnnnnnnk..
.knnnnnnnnnnnk..
.knnlllllllnnk..
.knnlllnnllnnk..
.knnlllnnllnnk..
.knnlllllllnnk..
.kkkkkkkkkkkkk..
................
................
"""
PRINT = """
................
....kkkkkkkk....
....kwwwwwwk....
....kwggggwk....
....kwwwwwwk....
.kkkkkkkkkkkkkk.
.kllllllllllllk.
.klllllllllGGlk.
.kggggggggggggk.
.kgkkkkkkkkkkgk.
.kggkwwwwwwkggk.
.kkkkwggggwkkkk.
....kwwwwwwk....
....kwggggwk....
....kkkkkkkk....
"""
COPY = """
kkkkkkkkk.......
kwwwwwwwk.......
kwgggggwk.......
kwwwwwwwk.......
kwgggkkkkkkkkkk.
kwwwwkwwwwwwwwk.
kwgggkwggggggwk.
kwwwwkwwwwwwwwk.
kwgggkwggggggwk.
kkkkkkwwwwwwwwk.
.....kwggggggwk.
.....kwwwwwwwwk.
.....kwggggggwk.
.....kwwwwwwwwk.
.....kkkkkkkkkk.
"""
PASTE = """
....kkkkkk......
.qqqklllllkqqq..
.qpppkkkkkkppq..
.qpppppppppppq..
.qpppppppppppq..
.qpppppkkkkkkkkk
.qpppppkwwwwwwwk
.qpppppkwgggggwk
.qpppppkwwwwwwwk
.qpppppkwgggggwk
.qpppppkwwwwwwwk
.qpppppkwgggwwwk
.qqqqqqkwwwwwwwk
.......kkkkkkkkk
................
"""
SETTINGS = """
................
................
......kkk.......
.gggggkbkgggggg.
......kkk.......
................
..........kkk...
.gggggggggkbkgg.
..........kkk...
................
...kkk..........
.ggkbkggggggggg.
...kkk..........
................
................
"""
INFO = """
.....nnnnnn.....
...nnbbbbbbnn...
..nbbbbwwbbbbn..
.nbbbbbwwbbbbbn.
.nbbbbbbbbbbbbn.
nbbbbbwwwbbbbbbn
nbbbbbbwwbbbbbbn
nbbbbbbwwbbbbbbn
nbbbbbbwwbbbbbbn
nbbbbbbwwbbbbbbn
.nbbbbbwwwwbbbn.
.nbbbbbbbbbbbbn.
..nbbbbbbbbbbn..
...nnbbbbbbnn...
.....nnnnnn.....
"""
HINT = """
......kkkk......
....kkyyyykk....
...kyyywyyyyk...
..kyyywyyyyyyk..
..kyywyyyyyyyk..
..kyyyyyyyyyyk..
..kyyyyyyyyyyk..
...kyyyyyyyyk...
....kyyyyyyk....
.....kyyyyk.....
.....kggggk.....
.....kllllk.....
.....kggggk.....
......kkkk......
................
"""
RESIGN = """
..k.............
..kkkkkkkkkk....
..kwwwwwwwwwk...
..kwwwwwwwwwwk..
..kwwwwwwwwwk...
..kwwwwwwwwwwk..
..kwwwwwwwwwk...
..kkkkkkkkkk....
..k.............
..k.............
..k.............
..k.............
..k.............
.kkk............
................
"""
INTERRUPT = """
................
................
...kkkk..kkkk...
...kbbk..kbbk...
...kbbk..kbbk...
...kbbk..kbbk...
...kbbk..kbbk...
...kbbk..kbbk...
...kbbk..kbbk...
...kbbk..kbbk...
...kbbk..kbbk...
...kbbk..kbbk...
...kkkk..kkkk...
................
................
"""
TAKE_BACK = """
................
................
....k...........
...kGkkkkkkk....
..kGGGGGGGGGk...
.kGGGGGGGGGGGk..
..kGGkkkkkkGGGk.
...kGk.....kGGk.
....k.......kGGk
............kGGk
...........kGGGk
..........kGGGk.
........kkGGGk..
........kkkkk...
................
"""
HELP = """
................
.....kkkkkk.....
....kbbbbbbk....
...kbbkkkkbbk...
...kbbk...kbbk..
....kk....kbbk..
.........kbbk...
........kbbk....
.......kbbk.....
......kbbk......
......kbbk......
.......kk.......
......kkkk......
......kbbk......
......kkkk......
"""
STOP = """
................
.....kkkkkk.....
....krrrrrrk....
...krrrrrrrrk...
..krrrrrrrrrrk..
..krrrrrrrrrrk..
..krrrrrrrrrrk..
..krrrrrrrrrrk..
..krrrrrrrrrrk..
..krrrrrrrrrrk..
..krrrrrrrrrrk..
...krrrrrrrrk...
....krrrrrrk....
.....kkkkkk.....
................
"""
BLANK = "\n".join(["." * IMAGE_W] * IMAGE_H)


def from_map(text):
    rows = [r for r in text.strip("\n").split("\n")]
    assert len(rows) == IMAGE_H, rows
    im = Image.new("P", (IMAGE_W, IMAGE_H), 0)
    px = im.load()
    for y, row in enumerate(rows):
        assert len(row) == IMAGE_W, row
        for x, ch in enumerate(row):
            px[x, y] = INDEX[ch]
    return im


def _piece(d, x, y, w, h):
    """A small shogi piece with the king's character drawn in strokes."""
    sh = y + h * 3 // 10
    d.polygon([(x + 1, sh), (x + w // 2, y), (x + w - 1, sh), (x + w - 1, y + h - 1),
               (x + 1, y + h - 1)], fill=INDEX["p"], outline=INDEX["k"])
    cx = x + w // 2
    top = sh + 1
    # 王: three bars joined by an upright stroke.
    d.line([(cx - 2, top), (cx + 2, top)], fill=INDEX["k"])
    d.line([(cx - 1, top + 2), (cx + 1, top + 2)], fill=INDEX["k"])
    d.line([(cx - 3, top + 4), (cx + 3, top + 4)], fill=INDEX["k"])
    d.line([(cx, top), (cx, top + 4)], fill=INDEX["k"])


def _game_icon(badge):
    im = from_map(BLANK)
    d = ImageDraw.Draw(im)
    _piece(d, 1, 1, 11, 13)
    if badge == "new":  # a yellow spark: a new game
        d.line([(12, 1), (12, 7)], fill=INDEX["o"])
        d.line([(9, 4), (15, 4)], fill=INDEX["o"])
        d.rectangle([11, 3, 13, 5], fill=INDEX["y"])
    elif badge == "continue":  # a green play mark: go on with the game
        d.polygon([(10, 6), (10, 14), (15, 10)], fill=INDEX["G"], outline=INDEX["d"])
    elif badge == "mate":  # a red ring: the king is caught
        d.ellipse([8, 6, 15, 13], outline=INDEX["r"])
        d.ellipse([9, 7, 14, 12], outline=INDEX["m"])
        d.point([(11, 9), (12, 9), (11, 10), (12, 10)], fill=INDEX["r"])
    return im


def _stop(symbol):
    im = from_map(STOP)
    d = ImageDraw.Draw(im)
    w = INDEX["w"]
    if symbol == "bar":
        d.rectangle([4, 7, 11, 8], fill=w)
    elif symbol == "cross":
        d.line([(5, 4), (10, 10)], fill=w)
        d.line([(6, 4), (11, 10)], fill=w)
        d.line([(10, 4), (5, 10)], fill=w)
        d.line([(11, 4), (6, 10)], fill=w)
    elif symbol == "arrow":
        d.rectangle([7, 3, 8, 8], fill=w)
        d.polygon([(4, 8), (11, 8), (7.5, 11)], fill=w)
    return im


def main_images():
    """The images of the main toolbar's buttons in button order (separators take none)."""
    return [from_map(OPEN), from_map(SAVE), from_map(PRINT), from_map(COPY), from_map(PASTE),
            from_map(SETTINGS), from_map(INFO), _game_icon("new"), _game_icon("continue"),
            from_map(HINT), _game_icon("mate"), from_map(RESIGN), from_map(INTERRUPT),
            from_map(TAKE_BACK), from_map(HELP)]


def _tri(d, x, y, w, h, right, fill, outline):
    if right:
        pts = [(x, y), (x, y + h - 1), (x + w - 1, y + (h - 1) / 2)]
    else:
        pts = [(x + w - 1, y), (x + w - 1, y + h - 1), (x, y + (h - 1) / 2)]
    d.polygon(pts, fill=fill, outline=outline)


def _branch(d, x, y, colour):
    """A fork: a stem with a line leaving it, the sign of a variation."""
    d.line([(x + 2, y), (x + 2, y + 10)], fill=colour)
    d.line([(x + 2, y + 6), (x + 5, y + 3)], fill=colour)
    d.line([(x + 5, y + 3), (x + 5, y)], fill=colour)


def replay_images():
    fill, edge = INDEX["b"], INDEX["n"]
    specs = ["start", "run_back", "back", "stop", "forward", "run_forward", "end",
             "back_branch", "forward_branch"]
    images = []
    for s in specs:
        im = from_map(BLANK)
        d = ImageDraw.Draw(im)
        if s == "start":
            d.rectangle([2, 3, 3, 11], fill=edge)
            _tri(d, 4, 3, 5, 9, False, fill, edge)
            _tri(d, 9, 3, 5, 9, False, fill, edge)
        elif s == "run_back":
            _tri(d, 2, 3, 6, 9, False, fill, edge)
            _tri(d, 8, 3, 6, 9, False, fill, edge)
        elif s == "back":
            _tri(d, 4, 3, 7, 9, False, fill, edge)
        elif s == "stop":
            d.rectangle([4, 4, 11, 11], fill=INDEX["r"], outline=INDEX["m"])
        elif s == "forward":
            _tri(d, 5, 3, 7, 9, True, fill, edge)
        elif s == "run_forward":
            _tri(d, 2, 3, 6, 9, True, fill, edge)
            _tri(d, 8, 3, 6, 9, True, fill, edge)
        elif s == "end":
            _tri(d, 2, 3, 5, 9, True, fill, edge)
            _tri(d, 7, 3, 5, 9, True, fill, edge)
            d.rectangle([12, 3, 13, 11], fill=edge)
        elif s == "back_branch":
            _tri(d, 1, 3, 6, 9, False, fill, edge)
            _branch(d, 8, 2, INDEX["d"])
        elif s == "forward_branch":
            _branch(d, 1, 2, INDEX["d"])
            _tri(d, 9, 3, 6, 9, True, fill, edge)
        images.append(im)
    return images


def strip(images):
    out = Image.new("P", (IMAGE_W * len(images), IMAGE_H), 0)
    for k, im in enumerate(images):
        out.paste(im, (k * IMAGE_W, 0))
    return out


def main_strip():
    return strip(main_images() + [from_map(BLANK), from_map(BLANK),
                                  _stop("bar"), _stop("cross"), _stop("arrow")])


def replay_strip():
    return strip(replay_images())
