#!/usr/bin/env python3
"""The screen watcher of screenshots.sh: one process that reads the X
screen of $DISPLAY straight from the server (Xlib's XGetImage through
ctypes) and answers the script's requests, one a line on stdin, each
answered "ok" (or "failed: why") on stdout:

  mark            remembers the screen as it is, before an input
  settle [SPAN]   waits until the screen differs from the mark (an input's
                  effect; at most CHANGE_WAIT seconds, for inputs that change
                  nothing), then until it stays the same for SPAN seconds
                  (default 0.5); a blinking caret's column aside
  shot PATH       writes the screen as a PNG: six captures 180 ms apart,
                  what changed between them (a blinking caret) painted
                  magenta, taken again until two such composites agree

One process instead of an imagemagick run per capture: on a loaded machine
starting a program costs more than reading the screen.
"""
import ctypes
import ctypes.util
import struct
import sys
import time
import zlib

# A caret's column is at most this many pixels; a change this small is not
# an input's effect nor a screen still painting.
CARET_PIXELS = 20
CHANGE_WAIT = 4.0
SETTLE_LIMIT = 30.0
POLL = 0.1
# The caret blinks 530 ms on, 530 ms off: six captures 180 ms apart see
# both states.
COMPOSITE_CAPTURES = 6
COMPOSITE_GAP = 0.18
COMPOSITE_TRIES = 20
MASK = b"\xff\x00\xff"


class XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
        ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
    ]


class Screen:
    """The root window's pixels as RGB bytes, three a pixel, row after row."""

    Z_PIXMAP = 2
    ALL_PLANES = ctypes.c_ulong(-1).value

    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        self.dpy = self.x.XOpenDisplay(None)
        if not self.dpy:
            raise SystemExit("screen.py: no X display")
        self.root = self.x.XDefaultRootWindow(self.dpy)
        root, x, y, w, h, border, depth = (ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int(), ctypes.c_uint(),
                                           ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint())
        self.x.XGetGeometry(self.dpy, self.root, *(ctypes.byref(v) for v in (root, x, y, w, h, border, depth)))
        self.width, self.height = w.value, h.value

    def capture(self):
        self.x.XSync(self.dpy, 0)
        image = self.x.XGetImage(self.dpy, self.root, 0, 0, self.width, self.height, self.ALL_PLANES, self.Z_PIXMAP)
        if not image:
            raise SystemExit("screen.py: XGetImage failed")
        im = image.contents
        if im.bits_per_pixel != 32 or im.byte_order != 0:
            raise SystemExit("screen.py: only 32-bit little-endian screens are read")
        raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
        stride = im.bytes_per_line
        self.x.XDestroyImage(image)
        w, h = self.width, self.height
        rgb = bytearray(w * h * 3)
        if stride == w * 4:
            rgb[0::3], rgb[1::3], rgb[2::3] = raw[2::4], raw[1::4], raw[0::4]
        else:
            for y in range(h):
                row = raw[y * stride:y * stride + w * 4]
                o = y * w * 3
                rgb[o:o + w * 3:3], rgb[o + 1:o + w * 3:3], rgb[o + 2:o + w * 3:3] = row[2::4], row[1::4], row[0::4]
        return bytes(rgb)


def differing(a, b, width, limit=None):
    """The indices of the pixels where two captures differ; no more than
    `limit` + 1 of them when a limit is given."""
    if a == b:
        return []
    row = width * 3
    out = []
    for o in range(0, len(a), row):
        if a[o:o + row] != b[o:o + row]:
            for p in range(o, o + row, 3):
                if a[p:p + 3] != b[p:p + 3]:
                    out.append(p // 3)
                    if limit is not None and len(out) > limit:
                        return out
    return out


def write_png(path, rgb, width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    row = width * 3
    lines = b"".join(b"\x00" + rgb[y * row:(y + 1) * row] for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(lines, 6)))
        f.write(chunk(b"IEND", b""))


class Watcher:
    def __init__(self):
        self.screen = Screen()
        self.marked = None

    def small(self, a, b):
        return len(differing(a, b, self.screen.width, CARET_PIXELS)) <= CARET_PIXELS

    def mark(self):
        self.marked = self.screen.capture()

    def settle(self, span):
        start = time.monotonic()
        now = self.screen.capture()
        if self.marked is not None:
            while self.small(now, self.marked) and time.monotonic() - start < CHANGE_WAIT:
                time.sleep(POLL)
                now = self.screen.capture()
            self.marked = None
        # The same screen (a caret aside) for `span` seconds running.
        since, first = time.monotonic(), now
        while time.monotonic() - since < span:
            if time.monotonic() - start > SETTLE_LIMIT:
                return "failed: the screen never settled"
            time.sleep(POLL)
            now = self.screen.capture()
            if not self.small(now, first):
                since, first = time.monotonic(), now
        return "ok"

    def composite(self):
        frames = []
        for i in range(COMPOSITE_CAPTURES):
            if i:
                time.sleep(COMPOSITE_GAP)
            frames.append(self.screen.capture())
        out = bytearray(frames[0])
        for f in frames[1:]:
            for p in differing(frames[0], f, self.screen.width):
                out[p * 3:p * 3 + 3] = MASK
        return bytes(out)

    def shot(self, path):
        prev = self.composite()
        for _ in range(COMPOSITE_TRIES):
            now = self.composite()
            if now == prev:
                write_png(path, now, self.screen.width, self.screen.height)
                return "ok"
            prev = now
        return "failed: the screen never settled"


def main():
    watcher = Watcher()
    for line in sys.stdin:
        words = line.split(maxsplit=1)
        if not words:
            continue
        if words[0] == "mark":
            watcher.mark()
            reply = "ok"
        elif words[0] == "settle":
            reply = watcher.settle(float(words[1]) if len(words) > 1 else 0.5)
        elif words[0] == "shot" and len(words) == 2:
            reply = watcher.shot(words[1].strip())
        else:
            reply = "failed: unknown request " + line.strip()
        print(reply, flush=True)


if __name__ == "__main__":
    main()
