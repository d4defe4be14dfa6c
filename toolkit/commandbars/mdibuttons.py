#!/usr/bin/env python3
"""Writes mdibuttons.bmp: the menu bar's four 16 x 16 glyphs of a maximised
MDI child's buttons, in the order restore, minimise, maximise, close (24
bits, magenta transparent). Run it again after changing a picture."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "images"))
from bmpstrip import write_strip  # noqa: E402

W, H = 16, 16
MAGENTA, BLACK = (255, 0, 255), (0, 0, 0)


def blank():
    return [[MAGENTA] * W for _ in range(H)]


def frame(img, left, top, right, bottom, thick_top=2):
    """A window outline from (left, top) to (right, bottom) inclusive, with a
    thicker top edge for its caption."""
    for x in range(left, right + 1):
        for t in range(thick_top):
            img[top + t][x] = BLACK
        img[bottom][x] = BLACK
    for y in range(top, bottom + 1):
        img[y][left] = BLACK
        img[y][right] = BLACK


def restore():
    img = blank()
    # The window behind shows only its top and right edges.
    for x in range(6, 13):
        img[3][x] = BLACK
        img[4][x] = BLACK
    for y in range(3, 10):
        img[y][12] = BLACK
    for y in range(3, 7):
        img[y][6] = BLACK
    for x in range(10, 13):
        img[9][x] = BLACK
    frame(img, 3, 6, 9, 12)
    return img


def minimise():
    img = blank()
    for x in range(4, 11):
        img[11][x] = BLACK
        img[12][x] = BLACK
    return img


def maximise():
    img = blank()
    frame(img, 3, 3, 12, 12)
    return img


def close():
    img = blank()
    for i in range(8):
        for dx in (0, 1):
            img[4 + i][4 + i + dx] = BLACK
            img[4 + i][11 - i + dx] = BLACK
    return img


glyphs = [restore(), minimise(), maximise(), close()]

write_strip(os.path.join(HERE, "mdibuttons.bmp"), glyphs)
