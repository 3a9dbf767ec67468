"""Contact sheets of the committed resources, for people to look at.

Usage: contact_sheet FOLDER
Writes into FOLDER: contact_palette.png and contact_truecolour.png (every piece set cut the way
the program cuts it and drawn on wood with its masks: AND with the mask, then OR with the image,
upright pieces above inverted ones), contact_textures.png (the four textures, with pieces drawn
on each, plain and with the last-move recolouring), and contact_ui.png (toolbar strips, replay
buttons, pictures, icon). It reads the files under resources/, so it shows what is committed.
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont, ImageMath

from . import sheets

LABEL_W = 110
BG = (64, 64, 72)
TEXT = (236, 236, 236)


def _font(size=12):
    try:
        return ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", size)
    except OSError:
        return ImageFont.load_default()


def cut(sheet):
    """The upright and inverted images and masks of a sheet, cut by its width and height:
    a sheet whose height x 10 is less than its width is wide (24 x 2 cells), else tall (8 x 6)."""
    w, h = sheet.size
    wide = h * 10 < w
    cols, rows = (24, 2) if wide else (8, 6)
    cw, ch = w // cols, h // rows

    def cell(c, r):
        return sheet.crop((c * cw, r * ch, (c + 1) * cw, (r + 1) * ch))

    images, masks = [[None] * 16, [None] * 16], [[None] * 8, [None] * 8]
    wide_image_col = [0, 14, 12, 10, 8, 6, 4, 2, 1, 15, 13, 11, 9, 7, 5, 3]
    wide_mask_col = [16, 23, 22, 21, 20, 19, 18, 17]
    for turned in (0, 1):
        for i in range(16):
            if wide:
                images[turned][i] = cell(wide_image_col[i], turned)
            else:
                images[turned][i] = cell(sheets.TALL_COLUMN[i % 8], 3 * turned + i // 8)
        for m in range(8):
            if wide:
                masks[turned][m] = cell(wide_mask_col[m], turned)
            else:
                masks[turned][m] = cell(sheets.TALL_COLUMN[m], 3 * turned + 2)
    return images, masks, (cw, ch)


def blit(dst, xy, image, mask):
    """Draw a piece as the program does: the background ANDed with the mask, ORed with the image."""
    x, y = xy
    w, h = image.size
    under = dst.crop((x, y, x + w, y + h))
    bands = []
    for b, m, i in zip(under.split(), mask.convert("RGB").split(), image.convert("RGB").split()):
        bands.append(ImageMath.eval("convert((b & m) | i, 'L')", b=b, m=m, i=i))
    dst.paste(Image.merge("RGB", bands), (x, y))


def _wood(root, name="Mokume01"):
    return Image.open(os.path.join(root, "bitmaps", name + ".bmp")).convert("RGB")


def _set_row(root, name, wood_im, label):
    sheet = Image.open(os.path.join(root, "bitmaps", name + ".bmp")).convert("RGB")
    images, masks, (cw, ch) = cut(sheet)
    sq_w, sq_h = cw + 3, ch + 3
    row = Image.new("RGB", (LABEL_W + 16 * sq_w + 4, 2 * sq_h + 4), BG)
    row.paste(wood_im.crop((0, 0, 16 * sq_w, 2 * sq_h)), (LABEL_W, 2))
    d = ImageDraw.Draw(row)
    for turned in (0, 1):
        for i in range(16):
            x, y = LABEL_W + i * sq_w, 2 + turned * sq_h
            d.rectangle([x, y, x + sq_w, y + sq_h], outline=(40, 24, 10))
            blit(row, (x + 2, y + 2), images[turned][i], masks[turned][i % 8])
    d.text((4, 4), label, font=_font(), fill=TEXT)
    d.text((4, 20), "%d x %d" % (cw, ch), font=_font(11), fill=TEXT)
    return row


def _stack(rows, title):
    width = max(r.size[0] for r in rows)
    height = sum(r.size[1] for r in rows) + 30
    out = Image.new("RGB", (width, height), BG)
    ImageDraw.Draw(out).text((6, 6), title, font=_font(16), fill=TEXT)
    y = 30
    for r in rows:
        out.paste(r, (0, y))
        y += r.size[1]
    return out


def piece_pages(root):
    wood_im = _wood(root)
    palette_rows, true_rows = [], []
    for (name, cls, style, one_char, bits) in sheets.SHEETS:
        label = "%s (%d bit)" % (name, bits)
        row = _set_row(root, name, wood_im, label)
        (true_rows if bits == 24 else palette_rows).append(row)
        if name in ("SSS", "SS", "S_1", "S_2", "M_RUVA", "M_DEX", "M_OSKA", "M_1"):
            true_rows.append(row)  # the true-colour list shares the 16-colour sheets
    palette_rows.insert(2, _per_image_row(root, wood_im))
    return (_stack(palette_rows, "Piece sets for palette displays (sets 0-21)"),
            _stack(true_rows, "Piece sets for true-colour displays (sets 0-25)"))


def _per_image_row(root, wood_im):
    def load(n):
        return Image.open(os.path.join(root, "bitmaps", n + ".bmp")).convert("RGB")

    first = load("s" + sheets.IMAGE_NAMES[0])
    cw, ch = first.size
    sq_w, sq_h = cw + 3, ch + 3
    row = Image.new("RGB", (LABEL_W + 16 * sq_w + 4, 2 * sq_h + 4), BG)
    row.paste(wood_im.crop((0, 0, 16 * sq_w, 2 * sq_h)), (LABEL_W, 2))
    d = ImageDraw.Draw(row)
    for turned, prefix in ((0, "s"), (1, "g")):
        for i in range(16):
            x, y = LABEL_W + i * sq_w, 2 + turned * sq_h
            d.rectangle([x, y, x + sq_w, y + sq_h], outline=(40, 24, 10))
            blit(row, (x + 2, y + 2), load(prefix + sheets.IMAGE_NAMES[i]),
                 load(prefix + sheets.MASK_NAMES[i % 8] + "Mask"))
    d.text((4, 4), "set 2 (images)", font=_font(), fill=TEXT)
    d.text((4, 20), "%d x %d" % (cw, ch), font=_font(11), fill=TEXT)
    return row


def texture_page(root):
    names = ["Mokume01", "Mokume02", "Mokume03", "Mokume04"]
    sheet = Image.open(os.path.join(root, "bitmaps", "M_RUVA24.bmp")).convert("RGB")
    images, masks, (cw, ch) = cut(sheet)
    tiles = []
    for n in names:
        bm = Image.open(os.path.join(root, "bitmaps", n + ".bmp"))
        cols = [tuple(bm.getpalette()[i:i + 3]) for i in range(0, 48, 3)]
        threshold = 4 + max(c[1] for c in cols if c[1] != 255)
        im = bm.convert("RGB")
        tile = Image.new("RGB", (660, 300), BG)
        tile.paste(im.resize((320, 256), Image.BOX), (0, 22))
        tile.paste(im.crop((400, 300, 720, 556)), (330, 22))
        # Pieces on the wood, the right-hand ones recoloured as the last move would be.
        for k, index in enumerate((8, 7, 15, 1)):
            for recolour in (0, 1):
                x, y = 338 + k * (cw + 2) + recolour * (4 * (cw + 2) + 8), 40
                blit(tile, (x, y), images[0][index], masks[0][index % 8])
                if recolour:
                    px = tile.load()
                    for yy in range(y, y + ch):
                        for xx in range(x + 2, x + cw - 2):
                            if px[xx, yy][1] > threshold:
                                px[xx, yy] = (255, 255, 255)
        ImageDraw.Draw(tile).text((4, 4), "%s  (threshold %d: recolour above)" % (n, threshold),
                                  font=_font(), fill=TEXT)
        tiles.append(tile)
    out = Image.new("RGB", (1320, 630), BG)
    for k, t in enumerate(tiles):
        out.paste(t, ((k % 2) * 660, 30 + (k // 2) * 300))
    ImageDraw.Draw(out).text((6, 6), "Wood textures: whole (reduced) and a 1:1 corner",
                             font=_font(16), fill=TEXT)
    return out


def ui_page(root):
    def load(n):
        return Image.open(os.path.join(root, "bitmaps", n + ".bmp")).convert("RGB")

    out = Image.new("RGB", (1400, 640), BG)
    d = ImageDraw.Draw(out)
    d.text((6, 6), "Toolbars (x3), replay buttons (x2), pictures, icon", font=_font(16), fill=TEXT)
    y = 30
    for n in ("toolbar128", "toolbar199"):
        im = load(n)
        out.paste(im.resize((im.size[0] * 3, im.size[1] * 3), Image.NEAREST), (6, y))
        d.text((980, y + 14), n, font=_font(), fill=TEXT)
        y += 52
    x = 6
    for b in ("BACKR", "BACK", "STOP", "NEXT", "NEXTR"):
        for k, s in enumerate("UDFX"):
            im = load(b + s)
            out.paste(im.resize((im.size[0] * 2, im.size[1] * 2), Image.NEAREST),
                      (x + k * 56, y))
        x += 236
        if x > 1100:
            break
    y += 60
    x = 6
    for n in ("about256", "OSTREL", "Opening256"):
        im = load(n)
        out.paste(im, (x, y))
        x += im.size[0] + 10
    ico = Image.open(os.path.join(root, "icons", "quendo.png")).convert("RGBA")
    small = ico.resize((96, 96), Image.LANCZOS)
    out.paste(small, (x, y), small)
    return out


def main(argv):
    if len(argv) != 1:
        sys.stderr.write(__doc__)
        return 2
    folder = os.path.abspath(argv[0])
    os.makedirs(folder, exist_ok=True)
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    palette_page, true_page = piece_pages(root)
    palette_page.save(os.path.join(folder, "contact_palette.png"))
    true_page.save(os.path.join(folder, "contact_truecolour.png"))
    texture_page(root).save(os.path.join(folder, "contact_textures.png"))
    ui_page(root).save(os.path.join(folder, "contact_ui.png"))
    print("wrote contact sheets to %s" % folder)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
