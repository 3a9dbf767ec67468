"""Deterministic generator of Quendo's bitmaps, textures, pictures and icons."""
