#!/usr/bin/env python3
"""Writes the cursors over the docking panes' splitter bars (32 x 32,
monochrome, hot spot in the middle): vsplitbar.cur (two bars side by side
with arrows left and right) and hsplitbar.cur (the same turned a quarter:
bars above each other, arrows up and down). Run it again after changing a
picture."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "images"))
from curwriter import CLEAR, INK, PAPER, SIZE, write_cursor  # noqa: E402

HOT = (15, 15)

# The vertical-bar cursor around its hot spot (15, 15): '#' ink, '.' paper.
PICTURE = [
    "      .##.##.      ",
    "      .##.##.      ",
    "      .##.##.      ",
    "    . .##.##. .    ",
    "   .# .##.##. #.   ",
    "  .## .##.##. ##.  ",
    " .###..##.##..###. ",
    ".################# ",
    " .###..##.##..###. ",
    "  .## .##.##. ##.  ",
    "   .# .##.##. #.   ",
    "    . .##.##. .    ",
    "      .##.##.      ",
    "      .##.##.      ",
    "      .##.##.      ",
]


def vertical():
    img = [[CLEAR] * SIZE for _ in range(SIZE)]
    top = HOT[1] - len(PICTURE) // 2
    left = HOT[0] - 9
    for y, row in enumerate(PICTURE):
        for x, c in enumerate(row):
            if c == "#":
                img[top + y][left + x] = INK
            elif c == ".":
                img[top + y][left + x] = PAPER
    # Longer bars: the picture's bars run on above and below.
    for y in list(range(top - 5, top)) + list(range(top + len(PICTURE), top + len(PICTURE) + 5)):
        for x, c in enumerate(PICTURE[0]):
            img[y][left + x] = INK if c == "#" else PAPER if c == "." else CLEAR
    return img


def turned(img):
    return [[img[x][y] for x in range(SIZE)] for y in range(SIZE)]


def main():
    img = vertical()
    write_cursor(os.path.join(HERE, "vsplitbar.cur"), img, HOT)
    write_cursor(os.path.join(HERE, "hsplitbar.cur"), turned(img), (HOT[1], HOT[0]))


if __name__ == "__main__":
    main()
