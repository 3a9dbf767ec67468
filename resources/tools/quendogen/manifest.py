"""The manifest: one line per generated file with its size, bit depth, colour count and digest."""

import hashlib
import os
import struct

HEADER = """# Quendo resources, written by resources/tools/generate; do not edit by hand.
# path<TAB>width<TAB>height<TAB>bits per pixel<TAB>colour-table entries<TAB>sha256
# Bitmaps give the values of their info header; other files give "-".
"""


def bmp_info(data):
    """(width, height, bits, colour-table entries) from the headers of a bitmap file."""
    if data[:2] != b"BM":
        raise ValueError("not a bitmap")
    offset = struct.unpack_from("<I", data, 10)[0]
    size, width, height, _planes, bits = struct.unpack_from("<IiiHH", data, 14)
    entries = (offset - 14 - size) // 4
    return width, height, bits, entries


# Only what the generator writes; other folders of resources/ have owners of their own.
FOLDERS = ("bitmaps", "icons")


def lines(root):
    out = []
    for folder in FOLDERS:
        path = os.path.join(root, folder)
        for name in sorted(os.listdir(path)):
            rel = folder + "/" + name
            with open(os.path.join(path, name), "rb") as f:
                data = f.read()
            digest = hashlib.sha256(data).hexdigest()
            if name.lower().endswith(".bmp"):
                w, h, bits, entries = bmp_info(data)
                fields = [rel, str(w), str(h), str(bits), str(entries), digest]
            else:
                fields = [rel, "-", "-", "-", "-", digest]
            out.append("\t".join(fields))
    return out


def write(root):
    text = HEADER + "\n".join(lines(root)) + "\n"
    with open(os.path.join(root, "manifest.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
