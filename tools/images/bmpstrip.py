"""Writes a strip of equal glyphs side by side as a 24-bit bitmap file, the
form the toolkit's image lists load. The generators of the resources'
pictures import it (toolkit/report/reportglyphs.py,
toolkit/commandbars/mdibuttons.py)."""
import struct


def write_strip(path, glyphs):
    """Each glyph is a list of rows of (r, g, b); all have one size."""
    height, width = len(glyphs[0]), len(glyphs[0][0])
    stride = (width * len(glyphs) * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for glyph in glyphs:
            for r, g, b in glyph[y]:
                row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        pixels += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width * len(glyphs), height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)
