#!/usr/bin/env python3
"""Writes the cursors of a customise drag (32 x 32, monochrome, hot spot at
the arrow's tip): customizecopy.cur (the arrow with a button and a plus),
customizemove.cur (the arrow with a button) and customizenodrop.cur (a
crossed-out circle). Run it again after changing a picture."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "images"))
from curwriter import INK, PAPER, arrow, blank, no_drop, write_cursor  # noqa: E402


def button(img, left, top, width, height):
    """The dragged control: a framed white box."""
    for y in range(top, top + height):
        for x in range(left, left + width):
            edge = y in (top, top + height - 1) or x in (left, left + width - 1)
            img[y][x] = INK if edge else PAPER


def plus(img, left, top):
    """A plus in a small white box, beside the button."""
    button(img, left, top, 9, 9)
    for i in range(2, 7):
        img[top + 4][left + i] = INK
        img[top + i][left + 4] = INK


def main():
    move = blank()
    arrow(move)
    button(move, 10, 18, 13, 9)
    write_cursor(os.path.join(HERE, "customizemove.cur"), move, (0, 0))

    copy = blank()
    arrow(copy)
    button(copy, 10, 18, 13, 9)
    plus(copy, 21, 22)
    write_cursor(os.path.join(HERE, "customizecopy.cur"), copy, (0, 0))

    nodrop = blank()
    no_drop(nodrop)
    write_cursor(os.path.join(HERE, "customizenodrop.cur"), nodrop, (10, 10))


if __name__ == "__main__":
    main()
