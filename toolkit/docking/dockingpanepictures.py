#!/usr/bin/env python3
"""Writes the docking panes' pictures: windowselecthand.cur, the pointing
hand the pane chooser shows over its items where the system has no hand
cursor (32 x 32 monochrome, hot spot at the finger tip). Run it again after
changing the picture."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "images"))
from curwriter import blank, stamp, write_cursor  # noqa: E402

HAND = [
    "     ##",
    "    #..#",
    "    #..#",
    "    #..#",
    "    #..#",
    "    #..###",
    "    #..#..###",
    "    #..#..#..##",
    " ## #..#..#..#.#",
    "#..##........#..#",
    "#...#...........#",
    " #..............#",
    "  #.............#",
    "  #.............#",
    "   #...........#",
    "   #...........#",
    "    #.........#",
    "    #.........#",
    "    ###########",
]


def main():
    img = blank()
    stamp(img, HAND)
    write_cursor(os.path.join(HERE, "windowselecthand.cur"), img, (5, 0))


if __name__ == "__main__":
    main()
