"""The program icon: one of our own pieces, the king 玉, on a transparent ground.

The icon file holds 16, 32 and 48 pixel images as 32-bit bitmaps with an AND mask, which every
icon reader understands; a 256 pixel PNG of the same drawing serves desktop menus.
"""

import struct

from PIL import Image

from . import pieces

ICON_SIZES = [(16, 0), (32, 2), (48, 4)]  # (pixels, size class whose detail it uses)
KING = 8


def rgba(size, cls):
    im, mask = pieces.render(cls, pieces.STYLE_DEX, KING, one_char=True, size=(size, size))
    out = im.convert("RGBA")
    out.putalpha(mask)
    return out


def _entry_bits(im):
    w, h = im.size
    r, g, b, a = im.split()
    bgra = Image.merge("RGBA", (b, g, r, a)).tobytes()
    rows = [bgra[y * w * 4:(y + 1) * w * 4] for y in range(h)]
    xor = b"".join(reversed(rows))
    mask_stride = ((w + 31) // 32) * 4
    and_rows = []
    alpha = a.load()
    for y in range(h - 1, -1, -1):
        row = bytearray(mask_stride)
        for x in range(w):
            if alpha[x, y] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        and_rows.append(bytes(row))
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, len(xor) + len(b"".join(and_rows)),
                         0, 0, 0, 0)
    return header + xor + b"".join(and_rows)


def ico_bytes():
    images = [rgba(size, cls) for (size, cls) in ICON_SIZES]
    blobs = [_entry_bits(im) for im in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for im, blob in zip(images, blobs):
        w, h = im.size
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


def png_image():
    return rgba(256, 6)
