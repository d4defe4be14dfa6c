"""Writes a 32 x 32 monochrome cursor file from a picture of CLEAR, INK and
PAPER pixels, and draws what several cursors show: the arrow and the
crossed-out circle of "no drop". The generators of the toolkit's cursors
import it (toolkit/commandbars/customizecursors.py,
toolkit/docking/dockingpanepictures.py,
toolkit/tabmanager/tabclientpictures.py)."""
import struct

SIZE = 32
# Pixel values: nothing, black ink, white ink.
CLEAR, INK, PAPER = 0, 1, 2

# The arrow, rows from its tip: '#' ink, '.' paper.
ARROW = [
    "#",
    "##",
    "#.#",
    "#..#",
    "#...#",
    "#....#",
    "#.....#",
    "#......#",
    "#.......#",
    "#........#",
    "#.....#####",
    "#..#..#",
    "#.#.#..#",
    "##  #..#",
    "#    #..#",
    "     #..#",
    "      ##",
]


def blank():
    """A picture of SIZE x SIZE clear pixels."""
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def stamp(img, rows):
    """Draws rows of '#' (ink) and '.' (paper) from the top left; other
    characters leave the pixel as it is."""
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c == "#":
                img[y][x] = INK
            elif c == ".":
                img[y][x] = PAPER


def arrow(img):
    stamp(img, ARROW)


def write_cursor(path, img, hot):
    """img is SIZE rows of SIZE pixels, top row first; hot is (x, y)."""
    rows_xor, rows_and = [], []
    for y in reversed(range(SIZE)):
        xor_bits, and_bits = 0, 0
        for x in range(SIZE):
            bit = 1 << (SIZE - 1 - x)
            if img[y][x] == CLEAR:
                and_bits |= bit
            elif img[y][x] == PAPER:
                xor_bits |= bit
        rows_xor.append(struct.pack(">I", xor_bits))
        rows_and.append(struct.pack(">I", and_bits))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack("<4B4B", 0, 0, 0, 0, 255, 255, 255, 0)
    image = header + palette + b"".join(rows_xor) + b"".join(rows_and)
    directory = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, hot[0], hot[1],
                                                              len(image), 22)
    with open(path, "wb") as f:
        f.write(directory + image)


def no_drop(img):
    """A circle with a slash, on white, centred on the hot spot's quarter."""
    cx, cy, r = 10, 10, 9
    for y in range(SIZE):
        for x in range(SIZE):
            d2 = (x - cx) ** 2 + (y - cy) ** 2
            if d2 <= r * r:
                img[y][x] = PAPER
            if (r - 2) ** 2 <= d2 <= r * r:
                img[y][x] = INK
    for i in range(-6, 7):
        for w in (0, 1):
            x, y = cx + i, cy - i + w
            if 0 <= x < SIZE and 0 <= y < SIZE:
                img[y][x] = INK
