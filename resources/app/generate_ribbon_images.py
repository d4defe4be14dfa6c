#!/usr/bin/env python3
"""Draws the pictures of the main frame's ribbon and writes the resource
source that compiles them (ribbonimages.pvrc). Run from anywhere:
generate_ribbon_images.py [output folder] (default: the folder of this
script). The output is committed.

Every picture is drawn here from tables: the command icons (16 x 16 strips
and the tool bars' 16- and 32-pixel strips), the large tooltips' pictures,
the minimise/expand icons and the galleries' pictures (columns, shapes,
styles). Icons have an alpha channel (straight, not premultiplied); the
styles strip is opaque with magenta 0xFF00FF as its mask colour.
"""
import math
import os
import struct
import sys
import zlib

# ---- PNG writing ----------------------------------------------------------------------------


def _chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_bytes(width, height, pixels, alpha=True):
    """pixels: rows top to bottom of (r, g, b, a); without alpha the
    picture is opaque RGB."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a) if alpha else (r, g, b))
    header = struct.pack('>IIBBBBB', width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + _chunk(b'IHDR', header) + _chunk(b'IDAT', zlib.compress(bytes(raw), 9)) +
            _chunk(b'IEND', b''))


# ---- a small canvas -------------------------------------------------------------------------


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.w, self.h = width, height
        self.px = [[fill for _ in range(width)] for _ in range(height)]

    def put(self, x, y, c):
        x, y = int(x), int(y)
        if 0 <= x < self.w and 0 <= y < self.h:
            if len(c) == 3:
                c = c + (255,)
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        """Fills [x0, x1) x [y0, y1)."""
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        self.rect(x0, y0, x1, y0 + 1, c)
        self.rect(x0, y1 - 1, x1, y1, c)
        self.rect(x0, y0, x0 + 1, y1, c)
        self.rect(x1 - 1, y0, x1, y1, c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def ring(self, cx, cy, r, width, c):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if r - width <= d <= r:
                    self.put(x, y, c)

    def line(self, x0, y0, x1, y1, width, c):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            self.rect(x - width / 2, y - width / 2, x + width / 2 + 0.5, y + width / 2 + 0.5, c)

    def polygon(self, points, c):
        ys = [p[1] for p in points]
        for y in range(int(min(ys)), int(math.ceil(max(ys)))):
            yc = y + 0.5
            xs = []
            for i in range(len(points)):
                (xa, ya), (xb, yb) = points[i], points[(i + 1) % len(points)]
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for k in range(0, len(xs) - 1, 2):
                for x in range(int(round(xs[k])), int(round(xs[k + 1]))):
                    self.put(x, y, c)

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                c = other.px[y][x]
                if c[3]:
                    self.put(ox + x, oy + y, c)

    def png(self, alpha=True):
        return png_bytes(self.w, self.h, self.px, alpha)


def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c[:3])


INK = (60, 60, 70)
PAPER = (255, 255, 255)
GREEN = (60, 160, 70)
RED = (210, 50, 50)
BLUE = (50, 110, 200)
ORANGE = (240, 150, 40)
GOLD = (230, 180, 40)
PURPLE = (130, 80, 170)
TEAL = (40, 150, 150)
GREY = (130, 130, 140)

# ---- command glyphs, drawn on a 16-unit grid ------------------------------------------------


def glyph(name, size):
    """One command icon of the size (16, 20 or 32)."""
    s = size / 16.0
    c = Canvas(size, size)

    def R(x0, y0, x1, y1, col):
        c.rect(x0 * s, y0 * s, x1 * s, y1 * s, col)

    def F(x0, y0, x1, y1, col):
        c.frame(int(x0 * s), int(y0 * s), int(x1 * s), int(y1 * s), col)

    def L(x0, y0, x1, y1, w, col):
        c.line(x0 * s, y0 * s, x1 * s, y1 * s, max(1, w * s), col)

    def D(cx, cy, r, col):
        c.disc(cx * s, cy * s, r * s, col)

    def O(cx, cy, r, w, col):
        c.ring(cx * s, cy * s, r * s, max(1, w * s), col)

    def P(points, col):
        c.polygon([(x * s, y * s) for x, y in points], col)

    def page(col=PAPER):
        R(3, 1, 13, 15, col)
        F(3, 1, 13, 15, INK)
        for y in (5, 8, 11):
            R(5, y, 11, y + 1, (150, 170, 200))

    def folder(col=GOLD):
        R(1, 4, 7, 6, shade(col, 0.85))
        R(1, 5, 15, 14, col)
        F(1, 5, 15, 14, shade(col, 0.6))

    def disk(col=BLUE, dx=0, dy=0):
        R(2 + dx, 2 + dy, 14 + dx, 14 + dy, col)
        F(2 + dx, 2 + dy, 14 + dx, 14 + dy, shade(col, 0.5))
        R(5 + dx, 2 + dy, 11 + dx, 6 + dy, PAPER)
        R(4 + dx, 9 + dy, 12 + dx, 14 + dy, (220, 220, 230))

    def badge_plus():
        D(12, 12, 4, GREEN)
        R(10, 11.5, 14, 12.5, PAPER)
        R(11.5, 10, 12.5, 14, PAPER)

    def badge_cross():
        D(12, 12, 4, RED)
        L(10.3, 10.3, 13.7, 13.7, 1, PAPER)
        L(13.7, 10.3, 10.3, 13.7, 1, PAPER)

    def badge_pencil():
        L(8, 15, 15, 8, 2.2, ORANGE)
        L(8, 15, 9, 14, 1.5, INK)

    def bell():
        P([(8, 2), (12, 5), (12, 10), (14, 12), (2, 12), (4, 10), (4, 5)], GOLD)
        D(8, 13.5, 1.6, shade(GOLD, 0.6))

    def coin():
        D(7, 8, 6, GOLD)
        O(7, 8, 6, 1, shade(GOLD, 0.6))
        R(6, 5, 8, 11, shade(GOLD, 0.6))

    def clip():
        O(8, 5, 3, 1.2, GREY)
        O(8, 11, 3, 1.2, GREY)
        R(5, 5, 6.2, 11, GREY)
        R(9.8, 5, 11, 11, GREY)

    def tree(sign):
        R(2, 2, 6, 6, PAPER)
        F(2, 2, 6, 6, INK)
        L(4, 6, 4, 13, 1, GREY)
        L(4, 9, 9, 9, 1, GREY)
        L(4, 13, 9, 13, 1, GREY)
        R(9, 7, 14, 11, (200, 225, 250))
        R(9, 11.5, 14, 14.5, (200, 225, 250))
        if sign in ('+', '-'):
            R(3, 3.5, 5, 4.5, INK)
        if sign == '+':
            R(3.5, 3, 4.5, 5, INK)

    def window(x0, y0, x1, y1, col=BLUE):
        R(x0, y0, x1, y1, PAPER)
        F(x0, y0, x1, y1, shade(col, 0.6))
        R(x0, y0, x1, y0 + 2.5, col)

    def magnifier():
        O(6.5, 6.5, 5, 1.6, BLUE)
        D(6.5, 6.5, 3.4, (220, 235, 255))
        L(10, 10, 14.5, 14.5, 2.4, INK)

    def arrow(up):
        if up:
            P([(8, 4), (13, 10), (3, 10)], INK)
        else:
            P([(3, 6), (13, 6), (8, 12)], INK)

    if name == 'work_new':
        folder(); badge_plus()
    elif name == 'work_rename':
        folder(); badge_pencil()
    elif name == 'work_delete':
        folder(); badge_cross()
    elif name == 'save':
        disk()
    elif name == 'save_all':
        disk(BLUE, -1, -1); disk(shade(BLUE, 0.8), 1, 1)
    elif name == 'completed':
        page(); L(5, 9, 7.5, 12, 1.6, GREEN); L(7.5, 12, 12, 6, 1.6, GREEN)
    elif name == 'scheduled':
        page(); D(10.5, 10.5, 4.5, (240, 250, 255)); O(10.5, 10.5, 4.5, 1, BLUE)
        L(10.5, 10.5, 10.5, 7.5, 1, INK); L(10.5, 10.5, 13, 10.5, 1, INK)
    elif name == 'task_delete':
        page(); badge_cross()
    elif name == 'attach_add':
        clip(); badge_plus()
    elif name == 'attach_rename':
        clip(); badge_pencil()
    elif name == 'attach_delete':
        clip(); badge_cross()
    elif name == 'income_add':
        coin(); badge_plus()
    elif name == 'income_delete':
        coin(); badge_cross()
    elif name == 'count':
        for i, h in enumerate((6, 10, 4, 12)):
            R(2 + i * 3.2, 14 - h, 4.6 + i * 3.2, 14, (BLUE, GREEN, ORANGE, PURPLE)[i])
        R(1, 14, 15, 15, INK)
    elif name == 'remind_add':
        bell(); badge_plus()
    elif name == 'remind_modify':
        bell(); badge_pencil()
    elif name == 'remind_delete':
        bell(); badge_cross()
    elif name == 'filter_all':
        for y in (3, 7, 11):
            R(2, y, 14, y + 2, TEAL)
    elif name == 'filter_completed':
        for y in (3, 7, 11):
            R(6, y, 14, y + 2, TEAL)
        L(1, 8, 3, 10, 1.2, GREEN); L(3, 10, 5.5, 6, 1.2, GREEN)
    elif name == 'filter_scheduled':
        for y in (3, 7, 11):
            R(6, y, 14, y + 2, TEAL)
        O(3, 8, 2.6, 1, BLUE)
    elif name == 'expand_all':
        tree('+')
    elif name == 'fold_all':
        tree('-')
    elif name == 'fold_other':
        tree('o'); D(4, 4, 1.2, RED)
    elif name == 'close_all':
        window(1, 1, 11, 9); window(5, 6, 15, 14); badge_cross()
    elif name == 'close_other':
        window(1, 1, 11, 9, GREY); window(5, 6, 15, 14)
    elif name == 'vertical_tile':
        window(1, 2, 8, 14); window(8, 2, 15, 14)
    elif name == 'search':
        magnifier()
    elif name == 'skin':
        D(8, 8, 6.5, (200, 210, 230))
        for i, col in enumerate((RED, GREEN, BLUE, GOLD)):
            a = i * math.pi / 2 + 0.6
            D(8 + 3.5 * math.cos(a), 8 + 3.5 * math.sin(a), 1.6, col)
    elif name == 'skin_size':
        R(2, 9, 6, 14, INK); R(8, 4, 14, 14, INK)
    elif name == 'sound':
        P([(2, 6), (5, 6), (9, 2), (9, 14), (5, 10), (2, 10)], INK)
        O(9, 8, 4, 1, BLUE); O(9, 8, 6.5, 1, BLUE)
        R(6, 1, 9.5, 15, (0, 0, 0, 0)); P([(5, 6), (9, 2), (9, 14), (5, 10)], INK)
    elif name == 'messages':
        R(4, 1, 12, 15, (60, 70, 90)); R(5, 3, 11, 11, (190, 230, 250)); D(8, 13, 0.9, PAPER)
    elif name == 'pop_style':
        window(1, 3, 15, 13, PURPLE)
    elif name == 'pop_time':
        D(8, 8, 6.5, PAPER); O(8, 8, 6.5, 1.2, INK); L(8, 8, 8, 3.5, 1, INK); L(8, 8, 11.5, 8, 1, INK)
    elif name == 'pop_transparency':
        R(1, 1, 10, 10, BLUE); R(6, 6, 15, 15, (250, 160, 60, 170))
    elif name == 'pop_effect':
        window(1, 6, 12, 15, PURPLE); L(10, 2, 15, 2, 1, GREY); L(12, 4, 15, 4, 1, GREY)
    elif name == 'pop_speed':
        P([(2, 3), (8, 8), (2, 13)], TEAL); P([(8, 3), (14, 8), (8, 13)], TEAL)
    elif name == 'manual':
        R(2, 2, 14, 14, (80, 120, 180)); R(4, 3, 13, 13, PAPER); R(6, 5, 11, 6, INK); R(6, 8, 11, 9, INK)
    elif name == 'about':
        D(8, 8, 7, BLUE); R(7, 7, 9, 13, PAPER); R(7, 3.5, 9, 5.5, PAPER)
    elif name == 'minimize':
        arrow(True)
    elif name == 'expand':
        arrow(False)
    elif name == 'grow':
        R(2, 5, 4, 14, INK); R(5, 7, 7, 14, INK); P([(9, 6), (12, 2), (15, 6)], GREEN)
    elif name == 'shrink':
        R(2, 5, 4, 14, INK); R(5, 7, 7, 14, INK); P([(9, 2), (15, 2), (12, 6)], RED)
    elif name == 'change_styles':
        for i, col in enumerate((RED, GREEN, BLUE)):
            R(2 + i * 4, 3 + i * 2, 6 + i * 4, 14, col)
    elif name == 'painter':
        R(3, 2, 13, 7, GOLD); R(7, 7, 9, 14, INK)
    elif name == 'bold':
        R(4, 2, 7, 14, INK); D(9, 5, 3, INK); D(9.5, 11, 3.2, INK); D(9, 5, 1.2, (0, 0, 0, 0))
    elif name == 'italic':
        L(10, 2, 6, 14, 2.2, INK); R(7, 2, 13, 3, INK); R(3, 13, 9, 14, INK)
    elif name == 'center':
        for y, (a, b) in zip((3, 6, 9, 12), ((2, 14), (4, 12), (2, 14), (5, 11))):
            R(a, y, b, y + 1.5, INK)
    elif name == 'highlight':
        P([(4, 11), (11, 2), (14, 5), (7, 14)], GREY); R(1, 14, 15, 16, (255, 255, 0))
    elif name == 'text_color':
        P([(3, 12), (8, 1), (13, 12), (11, 12), (8, 5), (5, 12)], INK); R(1, 13, 15, 16, RED)
    elif name == 'bullets':
        for y in (3, 7, 11):
            D(3, y + 0.5, 1.4, BLUE); R(6, y, 14, y + 1.2, INK)
    elif name == 'font':
        P([(2, 14), (6, 2), (8, 2), (12, 14), (10, 14), (7, 5), (4, 14)], INK); R(4, 10, 10, 11, INK)
    elif name == 'paragraph':
        D(6, 5, 3.5, INK); R(8, 2, 9.5, 14, INK); R(11, 2, 12.5, 14, INK)
    elif name == 'group':
        R(1, 1, 15, 15, (235, 240, 250)); F(1, 1, 15, 15, GREY)
    else:
        raise SystemExit('no glyph named ' + name)
    return c


def group_icon(colour, name):
    """A group's own icon (shown on the button of a group reduced to it)."""
    c = glyph(name, 32)
    back = Canvas(32, 32)
    back.disc(16, 16, 15, colour + (70,))
    back.blit(c, 0, 0)
    return back


def strip(names, size):
    out = Canvas(size * len(names), size)
    for i, n in enumerate(names):
        out.blit(glyph(n, size), i * size, 0)
    return out


# ---- the icon tables ------------------------------------------------------------------------
# Each command's glyph; the tool bars list their buttons in the same order
# as ribbon.pvrc does.
COMMAND_GLYPHS = {
    7616: 'work_new', 304: 'work_rename', 303: 'work_delete', 11: 'save', 12: 'save_all', 333: 'completed',
    302: 'scheduled', 7618: 'task_delete', 34: 'income_add', 36: 'income_delete', 38: 'count', 8: 'attach_add',
    9: 'attach_rename', 10: 'attach_delete', 13: 'remind_add', 14: 'remind_modify', 15: 'remind_delete',
    25: 'filter_all', 23: 'filter_completed', 24: 'filter_scheduled', 17: 'expand_all', 18: 'fold_all',
    19: 'fold_other', 20: 'close_all', 21: 'close_other', 22: 'vertical_tile', 30: 'search', 1600: 'manual',
    1601: 'about', 272: 'pop_style', 278: 'pop_time', 275: 'pop_transparency', 279: 'sound', 280: 'pop_effect',
    281: 'pop_speed', 282: 'skin', 283: 'skin_size', 307: 'messages', 2721: 'grow', 2722: 'shrink',
    2815: 'change_styles', 7610: 'painter', 32803: 'bold', 32804: 'italic', 32805: 'center', 2799: 'highlight',
    2798: 'text_color', 32777: 'bullets', 32832: 'font', 32833: 'paragraph',
}
SMALL_TOOLBAR = [7616, 304, 303, 11, 12, 333, 302, 7618, 34, 36, 38, 8, 9, 10, 13, 14, 15, 25, 23, 24, 17, 18, 19,
                 20, 21, 22, 30, 1600, 1601]
LARGE_TOOLBAR = SMALL_TOOLBAR
SETTINGS_TOOLBAR = [272, 278, 275, 279, 280, 281, 282, 283, 307, 2721, 2722, 2815, 7610, 32803, 32804, 32805, 2799,
                    2798, 32777, 32832, 32833]
GROUP_ICONS = [(6021, GOLD, 'work_new'), (6020, BLUE, 'completed'), (37, GOLD, 'count'), (6019, GREY, 'attach_add'),
               (6030, GOLD, 'remind_add'), (6031, TEAL, 'filter_all'), (27, BLUE, 'search'),
               (270, PURPLE, 'pop_style'), (331, RED, 'skin'), (2000, GOLD, 'work_new')]
# The groups' tool bars: the plain buttons each group is built with, by
# group id (0: the next begins a group); the groups' other controls
# (split buttons, radio buttons, fields) are the frame's to add. The skin
# group has fields only.
GROUP_TOOLBARS = {
    6021: [7616, 304, 303], 6020: [333, 302, 7618], 37: [34, 36, 38], 6019: [8, 9, 10],
    6030: [13, 14, 15], 6031: [17, 18, 19, 0, 20, 21, 22], 27: [30], 270: [279], 331: [],
}
# The 16-pixel strips loaded over the tool bars' icons (id: glyphs in order);
# 331 is the skin group's tool bar picture.
STRIPS = {
    320: ['work_new', 'work_rename', 'work_delete'], 321: ['save', 'save_all'], 319: ['completed'],
    318: ['scheduled'], 317: ['task_delete'], 322: ['attach_add', 'attach_rename', 'attach_delete'],
    336: ['income_add', 'income_delete', 'count'], 323: ['remind_add', 'remind_modify', 'remind_delete'],
    326: ['expand_all', 'fold_all', 'fold_other'], 327: ['close_all', 'close_other', 'vertical_tile'],
    328: ['search'], 329: ['skin', 'skin_size'], 334: ['sound'], 335: ['messages'],
    324: ['filter_all', 'filter_completed', 'filter_scheduled'], 325: ['pop_style', 'pop_time', 'pop_transparency'],
    330: ['pop_effect', 'pop_speed'], 332: ['manual', 'about', 'grow', 'shrink'],
    333: ['bold', 'italic', 'center'],
}

# ---- pictures of the large tooltips, the galleries ------------------------------------------


def tooltip_pictures():
    """Five 100 x 130 pictures side by side: a sketch of what each command shows."""
    accents = [GOLD, BLUE, GREEN, PURPLE, ORANGE]
    out = Canvas(500, 130)
    for i, col in enumerate(accents):
        x0 = i * 100
        out.rect(x0 + 4, 4, x0 + 96, 126, (250, 250, 252))
        out.frame(x0 + 4, 4, x0 + 96, 126, (150, 150, 160))
        out.rect(x0 + 4, 4, x0 + 96, 18, col)
        for k in range(6):
            out.rect(x0 + 12, 28 + k * 15, x0 + 12 + 70 - (k * 9) % 30, 34 + k * 15, shade(col, 0.7))
        out.disc(x0 + 78, 104, 12, col + (200,))
    return out


def column_pictures():
    """Page layouts: one, two, three columns, a narrow left, a narrow right."""
    splits = [[(4, 28)], [(4, 15), (17, 28)], [(4, 11), (13, 20), (22, 28)], [(4, 10), (12, 28)], [(4, 20), (22, 28)]]
    out = Canvas(32 * 5, 32)
    for i, cols in enumerate(splits):
        x0 = i * 32
        out.rect(x0 + 2, 1, x0 + 30, 31, PAPER)
        out.frame(x0 + 2, 1, x0 + 30, 31, INK)
        for a, b in cols:
            for y in range(5, 28, 3):
                out.rect(x0 + a, y, x0 + b, y + 1, (120, 140, 180))
    return out


def shape_pictures():
    """135 shapes at 20 x 20 in the gallery's order: lines, basic shapes,
    block arrows, flowchart, callouts, stars and banners."""
    out = Canvas(20 * 135, 20)
    for i in range(135):
        c = Canvas(20, 20)
        if i < 12:  # lines at different angles and weights
            a = math.pi * (i % 6) / 6
            w = 1 if i < 6 else 2
            c.line(10 - 8 * math.cos(a), 10 - 8 * math.sin(a), 10 + 8 * math.cos(a), 10 + 8 * math.sin(a), w, INK)
        elif i < 44:  # basic shapes: polygons with 3 to 10 corners, discs and boxes
            k = i - 12
            if k % 4 == 0:
                c.rect(3, 4, 17, 16, BLUE)
            elif k % 4 == 1:
                c.disc(10, 10, 7, BLUE)
            else:
                n = 3 + k // 4
                c.polygon([(10 + 8 * math.sin(2 * math.pi * j / n), 10 - 8 * math.cos(2 * math.pi * j / n))
                           for j in range(n)], BLUE)
        elif i < 71:  # block arrows pointing around the compass
            a = 2 * math.pi * (i - 44) / 27
            pts = [(-8, -3), (2, -3), (2, -7), (8, 0), (2, 7), (2, 3), (-8, 3)]
            c.polygon([(10 + x * math.cos(a) - y * math.sin(a), 10 + x * math.sin(a) + y * math.cos(a))
                       for x, y in pts], GREEN)
        elif i < 99:  # flowchart boxes
            k = i - 71
            c.rect(2 + k % 4, 4 + k % 3, 18 - k % 4, 16 - k % 3, ORANGE)
            c.frame(2 + k % 4, 4 + k % 3, 18 - k % 4, 16 - k % 3, shade(ORANGE, 0.6))
        elif i < 119:  # callouts: a box and its pointer
            k = i - 99
            c.rect(2, 2, 18, 12, PAPER)
            c.frame(2, 2, 18, 12, INK)
            c.line(4 + k % 10, 12, 3 + (k * 3) % 14, 18, 1, INK)
        else:  # stars and banners
            n = 4 + (i - 119) % 8
            pts = []
            for j in range(2 * n):
                r = 9 if j % 2 == 0 else 4
                a = math.pi * j / n
                pts.append((10 + r * math.sin(a), 10 - r * math.cos(a)))
            c.polygon(pts, GOLD)
        out.blit(c, i * 20, 0)
    return out


def style_pictures():
    """16 text styles at 64 x 48 on magenta, the mask colour."""
    magenta = (255, 0, 255, 255)
    out = Canvas(64 * 16, 48, magenta)
    palette = [INK, BLUE, RED, GREEN, PURPLE, TEAL, ORANGE, GREY]
    for i in range(16):
        x0 = i * 64
        out.rect(x0 + 2, 2, x0 + 62, 46, PAPER)
        out.frame(x0 + 2, 2, x0 + 62, 46, (190, 190, 200))
        col = palette[i % 8]
        height = 3 + (i % 4) * 2
        out.rect(x0 + 8, 12, x0 + 8 + 20 + (i * 7) % 28, 12 + height, col)
        if i >= 8:
            out.rect(x0 + 8, 14 + height, x0 + 56, 15 + height, col)
        for y in (30, 35, 40):
            out.rect(x0 + 8, y, x0 + 52 - (y % 7), y + 1, (150, 150, 160))
    return out


# ---- output ---------------------------------------------------------------------------------

HEADER = """// Generated by generate_ribbon_images.py: the pictures of the main frame's
// ribbon (command icons, large tooltips, galleries). Edit the script, not
// this file.
"""


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    pictures = os.path.join(out_dir, 'ribbon')
    os.makedirs(pictures, exist_ok=True)
    files = []

    def write(name, canvas, rid, alpha=True):
        with open(os.path.join(pictures, name), 'wb') as f:
            f.write(canvas.png(alpha))
        files.append((rid, 'ribbon/' + name))

    write('small.png', strip([COMMAND_GLYPHS[i] for i in SMALL_TOOLBAR], 16), 128)
    write('large.png', strip([COMMAND_GLYPHS[i] for i in LARGE_TOOLBAR], 32), 131)
    write('settings.png', strip([COMMAND_GLYPHS[i] for i in SETTINGS_TOOLBAR], 16), 143)
    groups = Canvas(32 * len(GROUP_ICONS), 32)
    for i, (_, col, name) in enumerate(GROUP_ICONS):
        groups.blit(group_icon(col, name), i * 32, 0)
    write('groups.png', groups, 145)
    for gid, ids in sorted(GROUP_TOOLBARS.items()):
        # The skin group's picture holds its fields' icons.
        glyphs = [COMMAND_GLYPHS[i] for i in (ids if ids else (282, 283)) if i]
        write('group%d.png' % gid, strip(glyphs, 16), gid)
    for sid, names in sorted(STRIPS.items()):
        write('icons%d.png' % sid, strip(names, 16), sid)
    write('tooltips.png', tooltip_pictures(), 1001)
    write('minimize.png', strip(['minimize', 'expand'], 16), 1535)
    write('columns.png', column_pictures(), 2900)
    write('shapes.png', shape_pictures(), 3000)
    write('styles.png', style_pictures(), 3001, alpha=False)

    with open(os.path.join(out_dir, 'ribbonimages.pvrc'), 'w') as f:
        f.write(HEADER)
        for rid, name in files:
            f.write('png %d "%s"\n' % (rid, name))
        f.write('\n// The tool bars of the icon strips above (and of the groups).\n')
        for rid, ids, size in ((128, SMALL_TOOLBAR, 16), (131, LARGE_TOOLBAR, 32), (143, SETTINGS_TOOLBAR, 16),
                               (145, [g[0] for g in GROUP_ICONS], 32)):
            f.write('toolbar %d %d %d\n' % (rid, size, size))
            for i in ids:
                f.write('  button %d\n' % i)
            f.write('end\n')
        for gid, ids in sorted(GROUP_TOOLBARS.items()):
            f.write('toolbar %d 16 16\n' % gid)
            for i in ids:
                f.write('  button %d\n' % i if i else '  separator\n')
            f.write('end\n')


if __name__ == '__main__':
    main()
