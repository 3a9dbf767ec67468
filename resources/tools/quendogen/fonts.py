"""The free fonts the generator draws with, and the Debian packages that hold them."""

import os

from PIL import ImageFont

# name: (file, face index in a collection, Debian package)
FONTS = {
    "serif_bold": ("/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc", 0, "fonts-noto-cjk"),
    "rounded": ("/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf", 0,
                "fonts-motoya-l-maruberi"),
    "brush": ("/usr/share/fonts/truetype/kouzan-mouhitsu/kouzan-mouhitsu-gyosho.ttf", 0,
              "fonts-kouzan-mouhitsu"),
    "retro": ("/usr/share/fonts/truetype/oradano-mincho/OradanoGSRR.ttf", 0,
              "fonts-oradano-mincho-gsrr"),
    "antique": ("/usr/share/fonts/truetype/dejima-mincho/dejima-mincho-r227.ttf", 0,
                "fonts-dejima-mincho"),
    "latin": ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, "fonts-dejavu-core"),
    "latin_bold": ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0, "fonts-dejavu-core"),
}

PACKAGES = sorted({pkg for (_, _, pkg) in FONTS.values()} | {"python3-pil"})

_cache = {}


def missing():
    """Font files that are not installed, as (file, package) pairs."""
    return [(path, pkg) for (path, _, pkg) in FONTS.values() if not os.path.exists(path)]


def font(name, size):
    key = (name, size)
    if key not in _cache:
        path, index, _ = FONTS[name]
        # The basic layout engine gives the same glyph placement with or without libraqm.
        _cache[key] = ImageFont.truetype(path, size, index=index,
                                         layout_engine=ImageFont.Layout.BASIC)
    return _cache[key]
