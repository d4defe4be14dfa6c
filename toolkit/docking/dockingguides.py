#!/usr/bin/env python3
"""Draws the docking guides' pictures (PNG, pure green RGB(0, 255, 0) is
transparent) beside this script. Run it again after changing a picture.

- dockingguidecompass.png (43 x 43): the compass background of guide style 0.
- dockingguides.png, dockingguidesolive.png, dockingguidessilver.png
  (120 x 109): the arrows and the centre of guide style 0, plain and
  highlighted, in the blue, olive and silver colour schemes.
- dockingguides2.png (161 x 122): everything of guide style 1.

Every piece sits in the rectangle the sticker windows copy it from (the
tables in dockingpanecontextstickerwnd.cpp) and keeps a one-pixel green
margin, so that neighbouring pieces never bleed into each other. No piece
uses pure black: the guides' window regions are their non-black pixels.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
GREEN = (0, 255, 0)


def png_bytes(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = bytearray()
    for row in rows:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((r, g, b))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


class Image:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = [[GREEN] * width for _ in range(height)]

    def put(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = c

    def save(self, name):
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(png_bytes(self.width, self.height, self.px))


# Colours of a scheme: frame, face, arrow; and the highlighted face and arrow.
SCHEMES = {
    "blue": dict(frame=(84, 110, 150), face=(236, 241, 250), arrow=(48, 96, 176), hface=(255, 226, 150),
                 harrow=(176, 92, 16)),
    "olive": dict(frame=(112, 128, 80), face=(240, 244, 226), arrow=(96, 128, 48), hface=(255, 226, 150),
                  harrow=(176, 92, 16)),
    "silver": dict(frame=(120, 124, 140), face=(242, 242, 246), arrow=(104, 108, 132), hface=(255, 226, 150),
                   harrow=(176, 92, 16)),
}
HUB = (200, 208, 222)
HUB_FRAME = (120, 130, 150)


def box(img, rect, frame, face, radius=3):
    """A rounded box inside rect (left, top, right, bottom), one pixel in."""
    l, t, r, b = rect[0] + 1, rect[1] + 1, rect[2] - 1, rect[3] - 1
    for y in range(t, b):
        for x in range(l, r):
            dx = max(l + radius - 1 - x, x - (r - radius), 0)
            dy = max(t + radius - 1 - y, y - (b - radius), 0)
            if dx * dx + dy * dy > radius * radius:
                continue
            edge = x in (l, r - 1) or y in (t, b - 1) or dx * dx + dy * dy > (radius - 1) * (radius - 1)
            img.put(x, y, frame if edge else face)


def arrow(img, rect, direction, colour):
    """A solid triangle pointing in the direction, centred in the rectangle,
    with a short stem behind it."""
    l, t, r, b = rect
    cx, cy = (l + r) // 2, (t + b) // 2
    size = max(3, min(r - l, b - t) // 3)
    for i in range(size):
        for j in range(-i, i + 1):
            # i: distance from the tip; j: across.
            if direction == "up":
                img.put(cx + j, cy - size // 2 + i, colour)
            elif direction == "down":
                img.put(cx + j, cy + size // 2 - i, colour)
            elif direction == "left":
                img.put(cx - size // 2 + i, cy + j, colour)
            else:
                img.put(cx + size // 2 - i, cy + j, colour)
    stem = size // 2
    for k in range(stem):
        for w in (-1, 0, 1):
            if direction == "up":
                img.put(cx + w, cy + size // 2 + k, colour)
            elif direction == "down":
                img.put(cx + w, cy - size // 2 - k, colour)
            elif direction == "left":
                img.put(cx + size // 2 + k, cy + w, colour)
            else:
                img.put(cx - size // 2 - k, cy + w, colour)


def window_mark(img, rect, colour):
    """The centre piece: a small window (attach as a tab)."""
    l, t, r, b = rect
    inset = max(6, (r - l) // 4)
    l, t, r, b = l + inset, t + inset, r - inset, b - inset
    for y in range(t, b):
        for x in range(l, r):
            if x in (l, r - 1) or y in (b - 1, t, t + 1, t + 2):
                img.put(x, y, colour)


def arrow_piece(img, rect, direction, scheme, highlighted):
    s = SCHEMES[scheme]
    box(img, rect, s["frame"], s["hface"] if highlighted else s["face"])
    arrow(img, rect, direction, s["harrow"] if highlighted else s["arrow"])


def centre_piece(img, rect, scheme, highlighted):
    s = SCHEMES[scheme]
    box(img, rect, s["frame"], s["hface"] if highlighted else s["face"], radius=4)
    window_mark(img, rect, s["harrow"] if highlighted else s["arrow"])


def hub(img, rect, face):
    """The compass background: a rounded plate under the arrows."""
    box(img, rect, HUB_FRAME, face, radius=8)


def style0(scheme):
    img = Image(120, 109)
    for highlighted, rects in ((False, {"up": (0, 0, 43, 30), "left": (30, 33, 60, 76), "down": (43, 0, 86, 30),
                                        "right": (0, 33, 30, 76)}),
                               (True, {"up": (0, 76, 43, 106), "left": (90, 33, 120, 76), "down": (43, 76, 86, 106),
                                       "right": (60, 33, 90, 76)})):
        for direction, rect in rects.items():
            arrow_piece(img, rect, direction, scheme, highlighted)
    centre_piece(img, (86, 0, 119, 33), scheme, False)
    centre_piece(img, (86, 76, 119, 109), scheme, True)
    return img


def compass0():
    img = Image(43, 43)
    hub(img, (0, 0, 43, 43), HUB)
    return img


def style1():
    img = Image(161, 122)
    pieces = {
        "up": [(61, 29, 90, 59), (61, 90, 90, 120), (0, 29, 29, 61), (0, 90, 29, 122)],
        "left": [(90, 30, 120, 59), (90, 91, 120, 120), (29, 32, 61, 61), (29, 93, 61, 122)],
        "down": [(91, 0, 120, 30), (91, 61, 120, 91), (32, 0, 61, 32), (32, 61, 61, 93)],
        "right": [(62, 0, 92, 29), (62, 61, 92, 90), (0, 0, 32, 29), (0, 61, 32, 90)],
    }
    for direction, (plain, lit, edge, edge_lit) in pieces.items():
        arrow_piece(img, plain, direction, "blue", False)
        arrow_piece(img, lit, direction, "blue", True)
        arrow_piece(img, edge, direction, "blue", False)
        arrow_piece(img, edge_lit, direction, "blue", True)
    hub(img, (120, 0, 161, 41), HUB)
    hub(img, (120, 41, 161, 82), SCHEMES["blue"]["hface"])
    centre_piece(img, (120, 82, 148, 111), "blue", False)
    return img


def main():
    compass0().save("dockingguidecompass.png")
    style0("blue").save("dockingguides.png")
    style0("olive").save("dockingguidesolive.png")
    style0("silver").save("dockingguidessilver.png")
    style1().save("dockingguides2.png")


if __name__ == "__main__":
    main()
