#!/usr/bin/env python3
"""Writes ribbonpin.bmp: the pin of a recent-file entry, 16 x 16: lying (not
pinned), lying under the pointer, upright (pinned) (24 bits, magenta
transparent). Run it again after changing a picture."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "images"))
from bmpstrip import write_strip  # noqa: E402

W, H = 16, 16
MAGENTA, DARK, LIGHT, HOT = (255, 0, 255), (40, 40, 40), (120, 160, 220), (250, 200, 80)


def blank():
    return [[MAGENTA] * W for _ in range(H)]


def upright(fill=LIGHT):
    """Head on top, needle down: the entry stays in the list."""
    img = blank()
    for y in range(2, 8):
        for x in range(5, 11):
            img[y][x] = DARK if x in (5, 10) or y in (2, 7) else fill
    for x in range(3, 13):
        img[8][x] = DARK
    for y in range(9, 14):
        img[y][7] = DARK
        img[y][8] = DARK
    return img


def lying(fill=LIGHT):
    """The same pin turned on its side, needle to the left."""
    src = upright(fill)
    img = blank()
    for y in range(H):
        for x in range(W):
            img[y][x] = src[x][W - 1 - y]
    return img


write_strip(os.path.join(HERE, "ribbonpin.bmp"), [lying(), lying(HOT), upright()])
