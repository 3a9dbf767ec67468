"""Writes every generated resource into a resource folder, then its manifest.

Usage: generate [--out FOLDER] [--check]
  --out FOLDER  write into FOLDER (default: the resources folder that holds this tool)
  --check       only tell whether the fonts and libraries the generator needs are installed
"""

import os
import sys

from . import fonts

def _clear(folder):
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if name.lower().endswith((".bmp", ".ico", ".png")):
            os.remove(os.path.join(folder, name))


def generate(root):
    from . import bmp, buttons, icon, manifest, pictures, sheets, toolbar, wood

    bitmaps = os.path.join(root, "bitmaps")
    icons = os.path.join(root, "icons")
    for folder in (bitmaps, icons):
        _clear(folder)

    def put(name, im, bits, palette=None):
        bmp.save(os.path.join(bitmaps, name + ".bmp"), im, bits, palette)

    for (name, cls, style, one_char, bits) in sheets.SHEETS:
        sheet, cols = sheets.build(cls, style, one_char, bits)
        put(name, sheet, bits, cols)
    sheet, cols = sheets.build(sheets.PER_IMAGE_CLASS, sheets.PER_IMAGE_STYLE, False, 4)
    for name, im in sheets.cut_per_image(sheet):
        put(name, im, 4, cols)

    for grain in wood.GRAINS:
        im, cols = wood.render(grain)
        put(grain.name, im, 4, cols)

    for (name, _w, _h) in pictures.PICTURES:
        im, cols = pictures.build(name)
        put(name, im, 8, cols)

    put("toolbar128", toolbar.main_strip(), 4, toolbar.PALETTE)
    put("toolbar199", toolbar.replay_strip(), 4, toolbar.PALETTE)
    for name, im in buttons.all_images():
        put(name, im, 4, toolbar.PALETTE)

    with open(os.path.join(icons, "icon128.ico"), "wb") as f:
        f.write(icon.ico_bytes())
    # Pillow writes no time or text chunks unless asked to, so the PNG is reproducible.
    icon.png_image().save(os.path.join(icons, "quendo.png"), optimize=False)

    manifest.write(root)


def main(argv):
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    root = os.path.dirname(here)
    args = list(argv)
    check = False
    while args:
        a = args.pop(0)
        if a == "--out" and args:
            root = os.path.abspath(args.pop(0))
        elif a == "--check":
            check = True
        else:
            sys.stderr.write(__doc__)
            return 2
    gaps = fonts.missing()
    if gaps:
        sys.stderr.write("generate: missing fonts; install the Debian packages %s\n"
                         % " ".join(sorted({pkg for (_, pkg) in gaps})))
        return 3
    if check:
        return 0
    os.makedirs(root, exist_ok=True)
    generate(root)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
