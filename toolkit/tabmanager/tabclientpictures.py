#!/usr/bin/env python3
"""Writes the MDI tab client's pictures: the cursors of a tab dragged inside
the client (tabdragmove.cur: the arrow with a tab) and outside it
(tabdragoutside.cur: a crossed-out circle), the group splitters' cursors
(tabsplith.cur: two arrows left and right of a bar, for groups side by side;
tabsplitv.cur: up and down, for stacked groups), all 32 x 32 monochrome, and
tabgroups.bmp: the 16 x 16 icons of New Horizontal Tab Group and New Vertical
Tab Group (24 bits, pure green transparent). Run it again after changing a
picture."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "images"))
from bmpstrip import write_strip  # noqa: E402
from curwriter import CLEAR, INK, PAPER, arrow, blank, no_drop, write_cursor  # noqa: E402

def tab(img, left, top):
    """A small document tab: a white box with a raised tab at its top left."""
    for y in range(top, top + 10):
        for x in range(left, left + 14):
            edge = y in (top + 3, top + 9) or x in (left, left + 13)
            img[y][x] = INK if edge else PAPER
    for y in range(top, top + 4):
        for x in range(left, left + 6):
            edge = y == top or x in (left, left + 5)
            img[y][x] = INK if edge else PAPER


def split(img, vertical):
    """Two bars in the middle with arrows pointing away from them (left and
    right, or up and down when vertical), outlined in white."""
    c = 15
    pts = set()
    for t in range(-9, 10):
        for w in (-2, 1):
            pts.add((c + w, c + t))
    for t in range(-9, 10):
        pts.add((c - 1, c + t))
        pts.add((c, c + t))
    for d in range(0, 6):
        for s in range(-d, d + 1):
            pts.add((c - 9 + d, c + s))
            pts.add((c + 9 - d, c + s))
    for t in range(-9, -3):
        pts.add((c + t, c))
    for t in range(4, 10):
        pts.add((c + t, c))
    for (x, y) in pts:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                xx, yy = (y + dy, x + dx) if vertical else (x + dx, y + dy)
                if img[yy][xx] == CLEAR:
                    img[yy][xx] = PAPER
    for (x, y) in pts:
        xx, yy = (y, x) if vertical else (x, y)
        img[yy][xx] = INK


GREEN, INKC, PAPERC, BLUE = (0, 255, 0), (0, 0, 0), (255, 255, 255), (40, 90, 180)


def group_icon(stacked):
    """Two framed panes with blue title strips, one above the other
    (stacked) or side by side."""
    g = [[GREEN] * 16 for _ in range(16)]

    def pane(l, t, r, b):
        for y in range(t, b + 1):
            for x in range(l, r + 1):
                edge = y in (t, b) or x in (l, r)
                g[y][x] = INKC if edge else (BLUE if y in (t + 1, t + 2) else PAPERC)

    if stacked:
        pane(1, 1, 14, 7)
        pane(1, 8, 14, 14)
    else:
        pane(1, 1, 7, 14)
        pane(8, 1, 14, 14)
    return g


def main():
    move = blank()
    arrow(move)
    tab(move, 10, 18)
    write_cursor(os.path.join(HERE, "tabdragmove.cur"), move, (0, 0))
    outside = blank()
    no_drop(outside)
    write_cursor(os.path.join(HERE, "tabdragoutside.cur"), outside, (10, 10))
    h = blank()
    split(h, False)
    write_cursor(os.path.join(HERE, "tabsplith.cur"), h, (15, 15))
    v = blank()
    split(v, True)
    write_cursor(os.path.join(HERE, "tabsplitv.cur"), v, (15, 15))
    write_strip(os.path.join(HERE, "tabgroups.bmp"), [group_icon(True), group_icon(False)])


if __name__ == "__main__":
    main()
