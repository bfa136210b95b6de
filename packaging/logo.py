#!/usr/bin/env python3
"""Draws Brindlefox's logo for xboard: a 100x50 PNG (xboard shows logos twice as wide as
high beside the clocks), a brindled fox's head beside the name.

    packaging/logo.py OUT.png [--scale N]

Standard library only: shapes are drawn at four times the size and averaged down, and the
PNG is written with zlib. The output is the same bytes on every run.
"""

import argparse
import math
import struct
import zlib

WIDTH, HEIGHT = 100, 50
SS = 4  # samples per pixel along each axis

BACK_TOP = (255, 248, 226)
BACK_BOTTOM = (250, 214, 160)
FUR = (222, 110, 28)
FUR_DARK = (150, 62, 16)
STRIPE = (120, 52, 18)
WHITE = (255, 252, 245)
INK = (40, 30, 28)
NAME = (70, 44, 30)


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width * SS, height * SS
        self.px = [[(0, 0, 0)] * self.w for _ in range(self.h)]

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / (self.h - 1)
            colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
            self.px[y] = [colour] * self.w

    def polygon(self, points, colour):
        """Fills a polygon given in pixel coordinates (even-odd rule)."""
        pts = [(x * SS, y * SS) for x, y in points]
        lo = max(0, int(min(y for _, y in pts)))
        hi = min(self.h - 1, int(max(y for _, y in pts)) + 1)
        for sy in range(lo, hi + 1):
            cy = sy + 0.5
            xs = []
            for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
                if (y0 <= cy < y1) or (y1 <= cy < y0):
                    xs.append(x0 + (cy - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            row = self.px[sy]
            for a, b in zip(xs[0::2], xs[1::2]):
                for sx in range(max(0, math.ceil(a - 0.5)), min(self.w, math.floor(b - 0.5) + 1)):
                    row[sx] = colour

    def ellipse(self, cx, cy, rx, ry, colour, steps=48):
        self.polygon([(cx + rx * math.cos(2 * math.pi * i / steps),
                       cy + ry * math.sin(2 * math.pi * i / steps)) for i in range(steps)], colour)

    def stroke(self, points, width, colour):
        """Draws a polyline of the given width with round ends and joins."""
        r = width * SS / 2
        pts = [(x * SS, y * SS) for x, y in points]
        if len(pts) == 1:
            pts = pts * 2
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            dx, dy = x1 - x0, y1 - y0
            length2 = dx * dx + dy * dy
            for sy in range(max(0, int(min(y0, y1) - r)), min(self.h, int(max(y0, y1) + r) + 2)):
                cy = sy + 0.5
                row = self.px[sy]
                for sx in range(max(0, int(min(x0, x1) - r)), min(self.w, int(max(x0, x1) + r) + 2)):
                    cx = sx + 0.5
                    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((cx - x0) * dx + (cy - y0) * dy) / length2))
                    ex, ey = cx - (x0 + t * dx), cy - (y0 + t * dy)
                    if ex * ex + ey * ey <= r * r:
                        row[sx] = colour

    def pixels(self):
        """The picture at its real size: each pixel the mean of its SS x SS samples."""
        out = []
        n = SS * SS
        for y in range(0, self.h, SS):
            row = []
            for x in range(0, self.w, SS):
                acc = [0, 0, 0]
                for sy in range(y, y + SS):
                    for c in self.px[sy][x:x + SS]:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                row.append(tuple((v + n // 2) // n for v in acc))
            out.append(row)
        return out


def arc(cx, cy, rx, ry, start, end, steps=16):
    """Points of an elliptical arc, angles in degrees, counter-clockwise with y up."""
    return [(cx + rx * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + ry * math.sin(math.radians(start + (end - start) * i / steps)))
            for i in range(steps + 1)]


# A small stroke font: glyph units with the baseline at 0 and y up; x-height 5, ascender 7.5.
# Each glyph is (advance width, [polyline, ...]).
GLYPHS = {
    "B": (4.2, [[(0, 0), (0, 7.5)],
                [(0, 7.5), (2, 7.5)] + arc(2, 5.75, 1.75, 1.75, 90, -90)[1:] + [(0, 4)],
                [(0, 4), (2.2, 4)] + arc(2.2, 2, 2, 2, 90, -90)[1:] + [(0, 0)]]),
    "r": (3.2, [[(0, 0), (0, 5)], arc(2.6, 2.4, 2.6, 2.6, 180, 70, 10)]),
    "i": (0.0, [[(0, 0), (0, 5)], [(0, 7.1)]]),
    "n": (4.0, [[(0, 0), (0, 5)], arc(2, 3, 2, 2, 180, 0) + [(4, 0)]]),
    "d": (4.0, [arc(2, 2.5, 2, 2.5, 0, 360, 24), [(4, 0), (4, 7.5)]]),
    "l": (0.0, [[(0, 0), (0, 7.5)]]),
    "e": (4.0, [[(0.1, 2.6), (4, 2.6)] + arc(2, 2.5, 2, 2.5, 0, 315, 20)[1:]]),
    "f": (3.0, [[(1, 0)] + arc(2.6, 5.9, 1.6, 1.6, 180, 40, 8), [(0, 5), (2.8, 5)]]),
    "o": (4.0, [arc(2, 2.5, 2, 2.5, 0, 360, 24)]),
    "x": (4.0, [[(0, 0), (4, 5)], [(0, 5), (4, 0)]]),
}


def text(canvas, word, x, baseline, scale, width, colour, spacing=1.7):
    for ch in word:
        advance, strokes = GLYPHS[ch]
        for line in strokes:
            canvas.stroke([(x + gx * scale, baseline - gy * scale) for gx, gy in line], width, colour)
        x += (advance + spacing) * scale
    return x


def text_width(word, scale, spacing=1.7):
    return (sum(GLYPHS[ch][0] for ch in word) + spacing * (len(word) - 1)) * scale


def fox(c, x0, y0):
    """A fox's head seen from the front, in a 38x46 box at (x0, y0)."""
    p = lambda pts: [(x0 + x, y0 + y) for x, y in pts]
    # Ears, then the face: broad at the cheeks, narrowing to the muzzle.
    c.polygon(p([(2, 1), (15, 11), (7, 20)]), FUR_DARK)
    c.polygon(p([(36, 1), (23, 11), (31, 20)]), FUR_DARK)
    c.polygon(p([(4.5, 5), (12, 11.5), (7.5, 16)]), INK)
    c.polygon(p([(33.5, 5), (26, 11.5), (30.5, 16)]), INK)
    c.polygon(p([(7, 12), (14, 10), (24, 10), (31, 12), (37, 24), (30, 31), (22, 43),
                 (16, 43), (8, 31), (1, 24)]), FUR)
    # White cheeks and muzzle.
    c.polygon(p([(1, 24), (10, 27), (16, 33), (19, 44), (16, 43), (8, 31)]), WHITE)
    c.polygon(p([(37, 24), (28, 27), (22, 33), (19, 44), (22, 43), (30, 31)]), WHITE)
    c.polygon(p([(14, 32), (19, 29), (24, 32), (22, 43), (16, 43)]), WHITE)
    # Brindle: dark streaks on the brow and along the cheeks.
    c.stroke(p([(19, 11), (19, 19)]), 1.6, STRIPE)
    c.stroke(p([(15.5, 11.5), (16.5, 17)]), 1.3, STRIPE)
    c.stroke(p([(22.5, 11.5), (21.5, 17)]), 1.3, STRIPE)
    c.stroke(p([(5.5, 17), (9, 20)]), 1.3, STRIPE)
    c.stroke(p([(32.5, 17), (29, 20)]), 1.3, STRIPE)
    # Eyes and nose.
    c.polygon(p([(10, 22), (14.5, 20.5), (16, 23.5), (12.5, 24)]), INK)
    c.polygon(p([(28, 22), (23.5, 20.5), (22, 23.5), (25.5, 24)]), INK)
    c.ellipse(x0 + 19, y0 + 42, 2.8, 2.0, INK)


def draw():
    c = Canvas(WIDTH, HEIGHT)
    c.gradient(BACK_TOP, BACK_BOTTOM)
    fox(c, 1, 2)
    scale = 1.85
    left, right = 43, 98
    first = text_width("Brindle", scale)
    text(c, "Brindle", left + (right - left - first) / 2, 21, scale, 2.1, NAME)
    second = text_width("fox", scale * 1.25)
    text(c, "fox", left + (right - left - second) / 2, 42, scale * 1.25, 2.6, FUR)
    return c.pixels()


def png(pixels, scale=1):
    rows = [[p for p in row for _ in range(scale)] for row in pixels for _ in range(scale)]
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("out", help="the PNG to write")
    p.add_argument("--scale", type=int, default=1, help="enlarge N times (for looking at it)")
    args = p.parse_args()
    with open(args.out, "wb") as f:
        f.write(png(draw(), args.scale))


if __name__ == "__main__":
    main()
