"""Wood-grain textures for the board and the piece stands: 16 colours, 1280 x 1024 pixels.

Each texture is a row profile of growth rings (light early wood, darker late-wood lines) that
every pixel row samples at a position shifted by slow waves, so the grain runs top to bottom
and sways gently. A little fine noise gives the pores. The value is then mapped onto a ramp of
16 wood colours from dark to light with a 4 x 4 ordered dither, so the ramp shows no bands.
The lightest colour stays well below the piece faces, so the last-move recolouring, which
changes only pixels lighter than the wood, touches the face of a piece and never the board.
"""

import math
import random

from PIL import Image

WIDTH, HEIGHT = 1280, 1024

BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


class Grain:
    def __init__(self, name, seed, dark, light, ring_min, ring_max, line_depth, sway, fibre,
                 pores):
        self.name = name
        self.seed = seed
        self.dark = dark
        self.light = light
        self.ring_min = ring_min
        self.ring_max = ring_max
        self.line_depth = line_depth
        self.sway = sway
        self.fibre = fibre
        self.pores = pores


# Mokume01 straight golden grain, Mokume02 a darker red-brown with wider sway, Mokume03 a pale
# close grain, Mokume04 a deep brown with broad rings.
GRAINS = [
    Grain("Mokume01", 101, (170, 106, 42), (236, 164, 80), 8, 30, 0.50, 10.0, 0.05, 0.012),
    Grain("Mokume02", 202, (130, 72, 36), (212, 140, 78), 10, 56, 0.55, 26.0, 0.06, 0.012),
    Grain("Mokume03", 303, (178, 132, 78), (218, 168, 106), 4, 16, 0.38, 6.0, 0.05, 0.010),
    Grain("Mokume04", 404, (98, 56, 26), (188, 124, 66), 16, 70, 0.60, 18.0, 0.07, 0.012),
]


def ramp(g):
    """16 colours from the darkest late wood to the lightest early wood."""
    return [tuple(round(g.dark[i] + (g.light[i] - g.dark[i]) * (k / 15.0) ** 0.9)
                  for i in range(3)) for k in range(16)]


def _profile(g, rng, length):
    """Lightness 0..1 along a row: each ring lightens through early wood and ends in a
    narrow dark line of late wood; fine fibres run between the lines."""
    prof = []
    while len(prof) < length:
        width = rng.randint(g.ring_min, g.ring_max)
        depth = g.line_depth * rng.uniform(0.6, 1.0)
        base = rng.uniform(0.72, 0.95)
        line = max(2, width // 6)
        for k in range(width):
            t = k / width
            v = base - 0.18 * (1.0 - t)  # early wood darkens slightly towards the next line
            if k >= width - line:
                u = (k - (width - line)) / line
                v -= depth * math.sin(math.pi * u)
            prof.append(v)
    fibre, smooth = [], 0.0
    for v in prof:
        smooth = 0.5 * smooth + rng.uniform(-1.0, 1.0)
        fibre.append(v + g.fibre * smooth)
    return fibre


class _Noise1D:
    """Smooth value noise along one axis: random values at whole numbers, eased between."""

    def __init__(self, rng, count):
        self.values = [rng.uniform(-1.0, 1.0) for _ in range(count)]

    def __call__(self, t):
        i = int(math.floor(t))
        f = t - i
        f = f * f * (3 - 2 * f)
        n = len(self.values)
        a, b = self.values[i % n], self.values[(i + 1) % n]
        return a + (b - a) * f


def render(g):
    """The texture as a palette-index image and its 16 colours."""
    rng = random.Random(g.seed)
    margin = int(g.sway * 3) + 64
    prof = _profile(g, rng, WIDTH + 2 * margin + 2)
    slow, quick = _Noise1D(rng, 64), _Noise1D(rng, 64)
    noise_rng = random.Random(g.seed * 7 + 1)
    out = Image.new("P", (WIDTH, HEIGHT))
    px = out.load()
    step = 32
    for y in range(HEIGHT):
        # The sway of the grain changes slowly down the board and a little across it, so that
        # neighbouring rings drift apart and together as in sawn wood.
        shift_row = [g.sway * (slow(y / 420.0 + x / 2600.0) + 0.35 * quick(y / 130.0 + x / 900.0))
                     for x in range(0, WIDTH + step, step)]
        bayer = BAYER4[y & 3]
        for x in range(WIDTH):
            j, f = divmod(x, step)
            s = shift_row[j] + (shift_row[j + 1] - shift_row[j]) * (f / step)
            u = x + margin + s
            i = int(u)
            v = prof[i] + (prof[i + 1] - prof[i]) * (u - i)
            v += noise_rng.uniform(-g.pores, g.pores)
            level = v * 15.0 + (bayer[x & 3] + 0.5) / 16.0 - 0.5
            px[x, y] = max(0, min(15, int(level + 0.5)))
    return out, ramp(g)
