"""Writes Windows bitmap files with explicit headers and colour tables.

Pillow cannot write 4-bit bitmaps and chooses its own colour-table length, while the program
copies colour-table entries into fixed palette slots, so every file is written here: a 14-byte
file header, a 40-byte info header, a full colour table (2, 16 or 256 entries; none at 24 bits)
and bottom-up rows padded to four bytes. Nothing in the file depends on the time or the machine.
"""

import struct

from PIL import Image

PELS_PER_METRE = 2835  # 72 dots per inch


def row_bytes(width, bits):
    return ((bits * width + 31) // 32) * 4


def _pack_rows(im, bits):
    """Rows of the image from bottom to top, each padded to a multiple of four bytes."""
    width, height = im.size
    stride = row_bytes(width, bits)
    if bits == 24:
        r, g, b = im.convert("RGB").split()
        data = Image.merge("RGB", (b, g, r)).tobytes()
        src_stride = width * 3
    else:
        data = im.tobytes()
        src_stride = width
    out = bytearray()
    for y in range(height - 1, -1, -1):
        row = data[y * src_stride:(y + 1) * src_stride]
        if bits == 4:
            packed = bytearray((width + 1) // 2)
            for x in range(0, width, 2):
                hi = row[x]
                lo = row[x + 1] if x + 1 < width else 0
                packed[x // 2] = (hi << 4) | lo
            row = bytes(packed)
        elif bits == 1:
            packed = bytearray((width + 7) // 8)
            for x in range(width):
                if row[x]:
                    packed[x // 8] |= 0x80 >> (x % 8)
            row = bytes(packed)
        out += row
        out += bytes(stride - len(row))
    return bytes(out)


def encode(im, bits, palette=None):
    """The bytes of a bitmap file of the image.

    For 1, 4 and 8 bits the image is mode "P" or "L" holding colour indexes and palette is the
    list of (r, g, b) colours; it is padded with black to 2, 16 or 256 entries.
    """
    if bits not in (1, 4, 8, 24):
        raise ValueError("unsupported bit depth %d" % bits)
    width, height = im.size
    table = b""
    if bits != 24:
        count = 1 << bits
        colours = list(palette)
        if len(colours) > count:
            raise ValueError("palette of %d colours for %d bits" % (len(colours), bits))
        top = max(im.tobytes(), default=0)
        if top >= count or top >= len(colours):
            raise ValueError("colour index %d outside the palette" % top)
        colours += [(0, 0, 0)] * (count - len(colours))
        table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colours)
    pixels = _pack_rows(im, bits)
    offset = 14 + 40 + len(table)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels),
                              PELS_PER_METRE, PELS_PER_METRE, 0, 0)
    return file_header + info_header + table + pixels


def save(path, im, bits, palette=None):
    with open(path, "wb") as f:
        f.write(encode(im, bits, palette))
