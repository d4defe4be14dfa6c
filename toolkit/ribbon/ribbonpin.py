#!/usr/bin/env python3
"""Writes ribbonpin.bmp: the three 16 x 16 pictures of a recent-file entry's
pin, in the order pinned (upright), unpinned (lying), and unpinned hot (24
bits, magenta transparent). Run it again after changing a picture."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "images"))
from bmpstrip import write_strip  # noqa: E402

W, H = 16, 16
MAGENTA, DARK, HEAD = (255, 0, 255), (40, 40, 40), (60, 110, 200)


def blank():
    return [[MAGENTA] * W for _ in range(H)]


def upright(head):
    """A pin standing: a round head, a collar and a needle downwards."""
    img = blank()
    for y in range(2, 8):
        for x in range(5, 11):
            img[y][x] = head
    for x in range(3, 13):
        img[8][x] = DARK
    for y in range(9, 15):
        img[y][7] = DARK
        img[y][8] = DARK
    return img


def lying(head):
    """A pin on its side, the needle to the left."""
    img = blank()
    for x in range(6, 12):
        for y in range(5, 11):
            img[y][x] = head
    for y in range(3, 13):
        img[y][5] = DARK
    for x in range(1, 5):
        img[7][x] = DARK
        img[8][x] = DARK
    return img


if __name__ == "__main__":
    write_strip(os.path.join(HERE, "ribbonpin.bmp"), [upright(HEAD), lying(HEAD), lying((90, 150, 230))])
