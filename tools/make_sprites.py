#!/usr/bin/env python3
# Palette of the seventeen piece kinds. The hues are the Okabe-Ito set (safe for the
# common forms of colour blindness); kinds sharing a hue differ clearly in lightness,
# and every kind carries its own face mark so that no kind depends on hue alone.
# Every kind is light enough to stand clear of the empty cell and of the ghost of any
# kind: at least 3:1 (WCAG contrast) against both, checked on every run and by
# `make_sprites.py --check` (a test); the ratios are printed and kept in docs/.
# The script refuses to run if this block and PALETTE below drift apart.
#
#   kind        hex      mark
#   ShapeA      #B8860B  caret
#   ShapeF      #EDA47A  x-cross
#   ShapeH      #2FB07F  two-bars
#   ShapeI      #56B4E9  bar
#   ShapeI1     #B3DDF5  plus
#   ShapeI9     #7A8CF0  two-dots
#   ShapeJ      #3B8EDB  dot
#   ShapeL      #E69F00  ring
#   ShapeO      #F0E442  square
#   ShapeR      #E8C3D6  diamond
#   ShapeRRRR   #B777D8  four-dots
#   ShapeS      #009E73  slash
#   ShapeT      #CC79A7  triangle
#   ShapeU      #C9C9C9  cup
#   ShapeW      #A39A2C  zigzag
#   ShapeY      #80CEB9  fork
#   ShapeZ      #E0661A  backslash
"""Draws every sprite and icon of cellfall from geometry alone.

Shapes are signed distance functions in pixel units; a pixel's coverage is taken
from the distance at its centre, which gives anti-aliased edges without
supersampling. PNGs are written with zlib + struct only, so the output is
byte-identical on every run.

Run from the repository root: python3 tools/make_sprites.py
"""

import json
import math
import os
import struct
import sys

try:
    import zlib
except ImportError:
    sys.stderr.write("make_sprites: this Python lacks the zlib module; install Debian's python3 "
                     "(its zlib is built in) or rebuild Python with zlib1g-dev present\n")
    sys.exit(1)

PALETTE = {
    "ShapeA": ("#B8860B", "caret"),
    "ShapeF": ("#EDA47A", "x-cross"),
    "ShapeH": ("#2FB07F", "two-bars"),
    "ShapeI": ("#56B4E9", "bar"),
    "ShapeI1": ("#B3DDF5", "plus"),
    "ShapeI9": ("#7A8CF0", "two-dots"),
    "ShapeJ": ("#3B8EDB", "dot"),
    "ShapeL": ("#E69F00", "ring"),
    "ShapeO": ("#F0E442", "square"),
    "ShapeR": ("#E8C3D6", "diamond"),
    "ShapeRRRR": ("#B777D8", "four-dots"),
    "ShapeS": ("#009E73", "slash"),
    "ShapeT": ("#CC79A7", "triangle"),
    "ShapeU": ("#C9C9C9", "cup"),
    "ShapeW": ("#A39A2C", "zigzag"),
    "ShapeY": ("#80CEB9", "fork"),
    "ShapeZ": ("#E0661A", "backslash"),
}

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Where the pictures go: the repository's assets/ (and the page's icons), or with --out DIR,
# DIR/assets (the tests compare what the script writes there with the shipped files).
OUT = ROOT
if "--out" in sys.argv[1:]:
    at = sys.argv.index("--out")
    if at + 1 >= len(sys.argv):
        sys.exit("usage: make_sprites.py [--check] [--out DIR]")
    OUT = sys.argv[at + 1]
SPRITES = os.path.join(OUT, "assets", "sprites")
ICONS = os.path.join(OUT, "assets", "icons")
WEB_ICONS = os.path.join(OUT, "platform", "web", "icons")


def fail(message):
    sys.stderr.write("make_sprites: " + message + "\n")
    sys.exit(1)


# ----------------------------------------------------------------------------------
# Colour helpers (components are floats 0..1)

def hex_rgb(text):
    text = text.lstrip("#")
    if len(text) != 6:
        raise ValueError("colour '#%s' is not #RRGGBB" % text)
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


WHITE = (1.0, 1.0, 1.0)
BLACK = (0.0, 0.0, 0.0)


def luminance(c):
    def lin(v):
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(v) for v in c)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def lightness(c):
    """CIE L* (0..100); used to keep same-hue kinds apart."""
    y = luminance(c)
    return 116.0 * (y ** (1.0 / 3.0) if y > 0.008856 else (7.787 * y + 16.0 / 116.0)) - 16.0


# ----------------------------------------------------------------------------------
# Signed distance functions: negative inside, in pixels.

def clamp01(v):
    return 0.0 if v < 0.0 else (1.0 if v > 1.0 else v)


def sd_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def sd_rbox(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) * 0.5, (y0 + y1) * 0.5
    hx, hy = (x1 - x0) * 0.5 - r, (y1 - y0) * 0.5 - r

    def f(x, y):
        qx = abs(x - cx) - hx
        qy = abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return f


def _seg_dist(x, y, ax, ay, bx, by):
    px, py = x - ax, y - ay
    ex, ey = bx - ax, by - ay
    ll = ex * ex + ey * ey
    t = 0.0 if ll == 0.0 else clamp01((px * ex + py * ey) / ll)
    return math.hypot(px - ex * t, py - ey * t)


def sd_segment(ax, ay, bx, by, width):
    half = width * 0.5
    return lambda x, y: _seg_dist(x, y, ax, ay, bx, by) - half


def sd_polyline(points, width):
    half = width * 0.5
    segs = list(zip(points[:-1], points[1:]))

    def f(x, y):
        return min(_seg_dist(x, y, a[0], a[1], b[0], b[1]) for a, b in segs) - half
    return f


def sd_polygon(points):
    n = len(points)

    def f(x, y):
        d = float("inf")
        inside = False
        j = n - 1
        for i in range(n):
            ax, ay = points[j]
            bx, by = points[i]
            d = min(d, _seg_dist(x, y, ax, ay, bx, by))
            if (by > y) != (ay > y):
                if x < (ax - bx) * (y - by) / (ay - by) + bx:
                    inside = not inside
            j = i
        return -d if inside else d
    return f


def sd_arc(cx, cy, r, start_deg, sweep_deg, width):
    """Arc with round caps; angles are on screen (y down), so positive sweep runs clockwise."""
    a0 = math.radians(start_deg)
    sweep = math.radians(sweep_deg)
    a1 = a0 + sweep
    e0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
    e1 = (cx + r * math.cos(a1), cy + r * math.sin(a1))
    half = width * 0.5

    def f(x, y):
        ang = math.atan2(y - cy, x - cx)
        rel = (ang - a0) % (2.0 * math.pi)
        if rel <= sweep:
            d = abs(math.hypot(x - cx, y - cy) - r)
        else:
            d = min(math.hypot(x - e0[0], y - e0[1]), math.hypot(x - e1[0], y - e1[1]))
        return d - half
    return f


def sd_ellipse(cx, cy, rx, ry, angle_deg=0.0):
    ca, sa = math.cos(math.radians(angle_deg)), math.sin(math.radians(angle_deg))

    def f(x, y):
        dx, dy = x - cx, y - cy
        u = dx * ca + dy * sa
        v = -dx * sa + dy * ca
        k0 = math.hypot(u / rx, v / ry)
        k1 = math.hypot(u / (rx * rx), v / (ry * ry))
        if k1 == 0.0:
            return -min(rx, ry)
        return k0 * (k0 - 1.0) / k1
    return f


def star_points(cx, cy, outer, inner, rotation_deg=-90.0, count=5):
    pts = []
    for i in range(count * 2):
        rad = outer if i % 2 == 0 else inner
        a = math.radians(rotation_deg + i * 180.0 / count)
        pts.append((cx + rad * math.cos(a), cy + rad * math.sin(a)))
    return pts


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def grow(f, amount):
    """Positive amount fattens the shape (and rounds its corners)."""
    return lambda x, y: f(x, y) - amount


def stroke(f, width):
    half = width * 0.5
    return lambda x, y: abs(f(x, y)) - half


def transform(f, ox, oy, scale):
    """Places a unit-space shape at (ox, oy) scaled to pixels."""
    return lambda x, y: f((x - ox) / scale, (y - oy) / scale) * scale


# ----------------------------------------------------------------------------------
# Canvas with premultiplied RGBA floats

class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        n = w * h
        self.r = [0.0] * n
        self.g = [0.0] * n
        self.b = [0.0] * n
        self.a = [0.0] * n

    def paint(self, coverage, colour, alpha=1.0, box=None):
        """Composites colour over the canvas where coverage(x, y) > 0.

        colour is (r, g, b) or a function (x, y) -> (r, g, b)."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        fixed = None if callable(colour) else colour
        R, G, B, A = self.r, self.g, self.b, self.a
        for j in range(y0, y1):
            y = j + 0.5
            row = j * self.w
            for i in range(x0, x1):
                x = i + 0.5
                c = coverage(x, y)
                if c <= 0.0:
                    continue
                a = alpha * (c if c < 1.0 else 1.0)
                cr, cg, cb = fixed if fixed else colour(x, y)
                k = row + i
                inv = 1.0 - a
                R[k] = cr * a + R[k] * inv
                G[k] = cg * a + G[k] * inv
                B[k] = cb * a + B[k] * inv
                A[k] = a + A[k] * inv

    def fill(self, sdf, colour, alpha=1.0, box=None):
        self.paint(lambda x, y: 0.5 - sdf(x, y), colour, alpha, box)

    def blit(self, other, ox, oy):
        """Composites another canvas at an integer offset."""
        for j in range(other.h):
            ty = j + oy
            if ty < 0 or ty >= self.h:
                continue
            for i in range(other.w):
                tx = i + ox
                if tx < 0 or tx >= self.w:
                    continue
                s = j * other.w + i
                a = other.a[s]
                if a <= 0.0:
                    continue
                k = ty * self.w + tx
                inv = 1.0 - a
                self.r[k] = other.r[s] + self.r[k] * inv
                self.g[k] = other.g[s] + self.g[k] * inv
                self.b[k] = other.b[s] + self.b[k] * inv
                self.a[k] = a + self.a[k] * inv

    def rgba_rows(self):
        rows = []
        for j in range(self.h):
            row = bytearray()
            for i in range(self.w):
                k = j * self.w + i
                a = self.a[k]
                if a <= 1e-6:
                    row += b"\0\0\0\0"
                    continue
                row.append(_to_byte(self.r[k] / a))
                row.append(_to_byte(self.g[k] / a))
                row.append(_to_byte(self.b[k] / a))
                row.append(_to_byte(a))
            rows.append(bytes(row))
        return rows


def _to_byte(v):
    v = int(v * 255.0 + 0.5)
    return 0 if v < 0 else (255 if v > 255 else v)


# ----------------------------------------------------------------------------------
# PNG writer

def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_row(kind, row, prev):
    bpp = 4
    out = bytearray(len(row))
    for i, v in enumerate(row):
        left = row[i - bpp] if i >= bpp else 0
        up = prev[i]
        if kind == 0:
            p = 0
        elif kind == 1:
            p = left
        elif kind == 2:
            p = up
        elif kind == 3:
            p = (left + up) >> 1
        else:
            p = _paeth(left, up, prev[i - bpp] if i >= bpp else 0)
        out[i] = (v - p) & 0xFF
    return out


def png_bytes(width, height, rows):
    # Per-row filter chosen by the usual minimum-sum-of-residuals rule: smaller files,
    # still deterministic.
    raw = bytearray()
    prev = bytes(width * 4)
    for row in rows:
        best = None
        best_cost = None
        for kind in range(5):
            f = _filter_row(kind, row, prev)
            cost = sum(v if v < 128 else 256 - v for v in f)
            if best_cost is None or cost < best_cost:
                best, best_cost, best_kind = f, cost, kind
        raw.append(best_kind)
        raw += best
        prev = row

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


WRITTEN = []


def save(canvas, folder, name):
    path = os.path.join(folder, name)
    data = png_bytes(canvas.w, canvas.h, canvas.rgba_rows())
    with open(path, "wb") as fh:
        fh.write(data)
    WRITTEN.append(path)
    print("wrote %s (%dx%d, %d bytes)" % (os.path.relpath(path, OUT), canvas.w, canvas.h, len(data)))


# ----------------------------------------------------------------------------------
# Face marks, in unit space (about -1..1), drawn subtly on each cell face

def _dots(points, r):
    return union(*[sd_circle(px, py, r) for px, py in points])


MARKS = {
    "dot": sd_circle(0.0, 0.0, 0.5),
    "ring": stroke(sd_circle(0.0, 0.0, 0.6), 0.36),
    "slash": sd_segment(-0.7, 0.7, 0.7, -0.7, 0.4),
    "backslash": sd_segment(-0.7, -0.7, 0.7, 0.7, 0.4),
    "plus": union(sd_segment(-0.75, 0.0, 0.75, 0.0, 0.4), sd_segment(0.0, -0.75, 0.0, 0.75, 0.4)),
    "x-cross": union(sd_segment(-0.6, -0.6, 0.6, 0.6, 0.38), sd_segment(-0.6, 0.6, 0.6, -0.6, 0.38)),
    "square": sd_rbox(-0.55, -0.55, 0.55, 0.55, 0.1),
    "triangle": grow(sd_polygon([(0.0, -0.62), (0.7, 0.55), (-0.7, 0.55)]), 0.06),
    "two-dots": _dots([(-0.45, 0.0), (0.45, 0.0)], 0.3),
    "bar": sd_segment(-0.7, 0.0, 0.7, 0.0, 0.42),
    "diamond": grow(sd_polygon([(0.0, -0.72), (0.72, 0.0), (0.0, 0.72), (-0.72, 0.0)]), 0.04),
    "four-dots": _dots([(-0.42, -0.42), (0.42, -0.42), (-0.42, 0.42), (0.42, 0.42)], 0.24),
    "caret": sd_polyline([(-0.65, 0.45), (0.0, -0.45), (0.65, 0.45)], 0.38),
    "two-bars": union(sd_segment(-0.38, -0.65, -0.38, 0.65, 0.36), sd_segment(0.38, -0.65, 0.38, 0.65, 0.36)),
    "cup": union(sd_arc(0.0, -0.05, 0.55, 0.0, 180.0, 0.36),
                 sd_segment(-0.55, -0.05, -0.55, -0.65, 0.36), sd_segment(0.55, -0.05, 0.55, -0.65, 0.36)),
    "zigzag": sd_polyline([(-0.8, -0.4), (-0.4, 0.45), (0.0, -0.4), (0.4, 0.45), (0.8, -0.4)], 0.3),
    "fork": union(sd_segment(0.0, 0.05, 0.0, 0.75, 0.36), sd_segment(0.0, 0.05, -0.6, -0.6, 0.36),
                  sd_segment(0.0, 0.05, 0.6, -0.6, 0.36)),
}


# ----------------------------------------------------------------------------------
# The bevelled cell, shared by the field sprites and the application icon

def cell_colours(base):
    return {
        "outline": mix(base, BLACK, 0.62),
        "top": mix(base, WHITE, 0.42),
        "left": mix(base, WHITE, 0.22),
        "right": mix(base, BLACK, 0.22),
        "bottom": mix(base, BLACK, 0.38),
        "face": base,
    }


def draw_cell(canvas, ox, oy, size, colours, mark=None):
    k = size / 128.0
    margin = 3.0 * k
    line = 2.5 * k
    bevel = 12.0 * k
    x0, y0, x1, y1 = ox + margin, oy + margin, ox + size - margin, oy + size - margin
    cx, cy = ox + size * 0.5, oy + size * 0.5
    box = (ox, oy, ox + size, oy + size)

    canvas.fill(sd_rbox(x0, y0, x1, y1, 7.0 * k), colours["outline"], box=box)

    top, left, right, bottom = colours["top"], colours["left"], colours["right"], colours["bottom"]
    r2 = 1.0 / math.sqrt(2.0)

    def bevel_colour(x, y):
        # The four bevel faces meet on the diagonals; blending across a one-pixel band
        # keeps those seams anti-aliased too.
        u, v = x - cx, y - cy
        s1 = clamp01(0.5 + (u - v) * r2)
        s2 = clamp01(0.5 + (u + v) * r2)
        wt = s1 * (1.0 - s2)
        wr = s1 * s2
        wb = (1.0 - s1) * s2
        wl = (1.0 - s1) * (1.0 - s2)
        return tuple(wt * a + wr * b + wb * c + wl * d for a, b, c, d in zip(top, right, bottom, left))

    canvas.fill(sd_rbox(x0 + line, y0 + line, x1 - line, y1 - line, 5.0 * k), bevel_colour, box=box)
    inset = line + bevel
    canvas.fill(sd_rbox(x0 + inset, y0 + inset, x1 - inset, y1 - inset, 2.0 * k), colours["face"], box=box)

    if mark:
        face = colours["face"]
        # Marks are quiet: a shift in lightness, not a new colour.
        ink = mix(face, BLACK, 0.28) if luminance(face) > 0.18 else mix(face, WHITE, 0.30)
        canvas.fill(transform(MARKS[mark], cx, cy, 20.0 * k), ink, box=box)


# ----------------------------------------------------------------------------------
# Sprites

def make_cells():
    for kind in sorted(PALETTE):
        hexcol, mark = PALETTE[kind]
        c = Canvas(128, 128)
        draw_cell(c, 0, 0, 128, cell_colours(hex_rgb(hexcol)), mark)
        save(c, SPRITES, "cell_%s.png" % kind)

    c = Canvas(128, 128)
    # Tinted by the game, so the bevel is built on light neutrals and the face stays
    # close to white to keep the tint's own colour.
    grey = {
        "outline": hex_rgb("#4A4A4A"),
        "top": WHITE,
        "left": hex_rgb("#F2F2F2"),
        "right": hex_rgb("#B4B4B4"),
        "bottom": hex_rgb("#969696"),
        "face": hex_rgb("#E2E2E2"),
    }
    draw_cell(c, 0, 0, 128, grey)
    save(c, SPRITES, "cell_white.png")

    c = Canvas(128, 128)
    c.fill(sd_rbox(0, 0, 128, 128, 2.0), hex_rgb("#2E3848"), alpha=0.94)
    c.fill(sd_rbox(1.75, 1.75, 126.25, 126.25, 1.0), hex_rgb(EMPTY_FACE), alpha=1.0)
    save(c, SPRITES, "cell_empty.png")


def make_panel():
    c = Canvas(256, 256)
    c.fill(sd_rbox(0.5, 0.5, 255.5, 255.5, 32.0), hex_rgb("#5A6EA6"))
    inner = sd_rbox(4.5, 4.5, 251.5, 251.5, 28.0)
    # Clear the border's inside before laying the translucent fill, otherwise the
    # border colour would show through it.
    idx = 0
    for j in range(256):
        for i in range(256):
            cov = clamp01(0.5 - inner(i + 0.5, j + 0.5))
            if cov > 0.0:
                keep = 1.0 - cov
                c.r[idx] *= keep
                c.g[idx] *= keep
                c.b[idx] *= keep
                c.a[idx] *= keep
            idx += 1
    c.fill(inner, hex_rgb("#121A33"), alpha=0.92)
    save(c, SPRITES, "panel.png")


def make_button():
    c = Canvas(256, 128)
    c.fill(sd_rbox(0.5, 0.5, 255.5, 127.5, 30.0), hex_rgb("#9CC6F5"))
    top, bottom = hex_rgb("#4A8CDB"), hex_rgb("#2B62AE")
    c.fill(sd_rbox(4.5, 4.5, 251.5, 123.5, 26.0), lambda x, y: mix(top, bottom, clamp01((y - 4.0) / 120.0)))
    # A faint sheen on the upper half reads as a raised face.
    c.fill(sd_rbox(14, 9, 242, 58, 20.0), WHITE, alpha=0.08)
    save(c, SPRITES, "button.png")


def make_focus():
    # The frame laid over the button that the keyboard or pad steers; hollow, so the button
    # shows through, and bright enough to read on every button face.
    c = Canvas(256, 128)
    c.fill(subtract(sd_rbox(0.5, 0.5, 255.5, 127.5, 34.0), sd_rbox(9.5, 9.5, 246.5, 118.5, 26.0)), hex_rgb("#FFD34D"))
    save(c, SPRITES, "focus.png")


def make_particle():
    c = Canvas(64, 64)

    def soft(x, y):
        t = clamp01(1.0 - (math.hypot(x - 32.0, y - 32.0) / 31.0) ** 2)
        return t * t
    c.paint(soft, WHITE)
    save(c, SPRITES, "particle.png")


def make_walk_marks():
    # The walking cell of the falling piece: a bright ring inside the cell with a dot at its
    # centre, drawn over the cell's own picture. Thick strokes, so they still show at the
    # smallest window.
    c = Canvas(128, 128)
    c.fill(stroke(sd_rbox(18, 18, 110, 110, 16.0), 12.0), WHITE, alpha=0.95)
    c.fill(sd_circle(64.0, 64.0, 13.0), WHITE, alpha=0.95)
    save(c, SPRITES, "walk_mark.png")
    # The same ring while a step would be refused: fainter, crossed, no dot.
    c = Canvas(128, 128)
    c.fill(stroke(sd_rbox(18, 18, 110, 110, 16.0), 10.0), WHITE, alpha=0.6)
    c.fill(sd_segment(30, 30, 98, 98, 11.0), WHITE, alpha=0.85)
    save(c, SPRITES, "walk_refused.png")
    # Where the next step puts it: a faint outline on an empty cell.
    c = Canvas(128, 128)
    c.fill(stroke(sd_rbox(9, 9, 119, 119, 14.0), 10.0), WHITE, alpha=0.6)
    save(c, SPRITES, "walk_next.png")


# The ghost's cell: a faint white face with bright corner marks. The marks make the resting place
# plain to see on the small portrait cells; hollow corners are unlike a piece's filled cell and
# unlike the walk's whole outline. make_ghost_cell draws these alphas and check_contrast checks them.
GHOST_FILL = 0.08
GHOST_MARKS = 0.4


def make_ghost_cell():
    c = Canvas(128, 128)
    c.fill(sd_rbox(9, 9, 119, 119, 14.0), WHITE, alpha=GHOST_FILL)
    arm, width = 36.0, 10.0
    corners = [((14, 14 + arm), (14, 14), (14 + arm, 14)), ((114 - arm, 14), (114, 14), (114, 14 + arm)),
               ((114, 114 - arm), (114, 114), (114 - arm, 114)), ((14 + arm, 114), (14, 114), (14, 114 - arm))]
    c.fill(union(*[sd_polyline(list(pts), width) for pts in corners]), WHITE, alpha=GHOST_MARKS)
    save(c, SPRITES, "ghost_cell.png")


def gold_fill(cx, half_width):
    light, mid, dark = hex_rgb("#FFE58A"), hex_rgb("#F2B705"), hex_rgb("#B77C00")

    def f(x, y):
        t = (x - cx) / half_width
        # Highlight sits left of centre, as if lit from the upper left.
        if t < -0.35:
            return mix(mid, light, clamp01((t + 1.0) / 0.65))
        return mix(light, dark, clamp01((t + 0.35) / 1.35) ** 1.2)
    return f


def make_star():
    c = Canvas(256, 256)
    pts = star_points(128.0, 134.0, 104.0, 44.0)
    shape = grow(sd_polygon(star_points(128.0, 134.0, 96.0, 40.0)), 6.0)
    glow_colour = hex_rgb("#FFD454")
    c.paint(lambda x, y: 0.55 * math.exp(-max(shape(x, y), 0.0) / 9.0) if shape(x, y) > -2 else 0.0,
            glow_colour)
    c.fill(shape, hex_rgb("#C98A0E"))
    top, bottom = hex_rgb("#FFF0A0"), hex_rgb("#FFB82E")
    c.fill(grow(shape, -3.0), lambda x, y: mix(top, bottom, clamp01((y - 40.0) / 180.0)))
    # Bevel lines from the centre to each outer point give the star some depth.
    for i in range(0, 10, 2):
        px, py = pts[i]
        c.fill(sd_segment(128.0, 134.0, 128.0 + (px - 128.0) * 0.78, 134.0 + (py - 134.0) * 0.78, 3.0),
               hex_rgb("#FFFBE0"), alpha=0.45)
    save(c, SPRITES, "star.png")


def make_badge():
    c = Canvas(256, 256)
    gold_edge = hex_rgb("#8A5A00")
    ribbon, ribbon_dark = hex_rgb("#D55E00"), hex_rgb("#8E3C00")

    # Soft halo so the badge lifts off any background.
    halo = sd_circle(128.0, 116.0, 92.0)
    c.paint(lambda x, y: 0.35 * clamp01(1.0 - max(halo(x, y) + 40.0, 0.0) / 60.0), hex_rgb("#FFD454"))

    # Ribbon tails behind the banner, with notched ends.
    left_tail = sd_polygon([(64, 192), (64, 226), (18, 226), (32, 209), (18, 192)])
    right_tail = sd_polygon([(192, 192), (238, 192), (224, 209), (238, 226), (192, 226)])
    for tail in (left_tail, right_tail):
        c.fill(tail, ribbon_dark)
        c.fill(grow(tail, -2.5), mix(ribbon, BLACK, 0.15))

    # Handles first: the bowl hides their inner halves.
    for hx in (72.0, 184.0):
        handle = stroke(sd_circle(hx, 78.0, 24.0), 11.0)
        c.fill(grow(handle, 2.0), gold_edge)
        c.fill(handle, gold_fill(128.0, 80.0))

    bowl_ellipse = sd_ellipse(128.0, 44.0, 60.0, 82.0)
    bowl = lambda x, y: max(bowl_ellipse(x, y), 44.0 - y)
    stem = sd_polygon([(116, 118), (140, 118), (134, 156), (122, 156)])
    knot = sd_rbox(108, 148, 148, 160, 5)
    foot = sd_polygon([(104, 160), (152, 160), (166, 186), (90, 186)])
    rim = sd_rbox(62, 34, 194, 50, 7)
    gold = gold_fill(128.0, 66.0)
    for part in (stem, foot, knot, bowl, rim):
        c.fill(part, gold_edge)
        c.fill(grow(part, -2.5), gold)

    # A small embossed star on the bowl.
    emblem = grow(sd_polygon(star_points(128.0, 82.0, 22.0, 9.5)), 1.5)
    c.fill(emblem, hex_rgb("#FFF6C8"), alpha=0.9)
    c.fill(stroke(emblem, 1.5), gold_edge, alpha=0.5)

    # Banner across the foot.
    band = sd_polygon([(52, 184), (204, 184), (204, 218), (52, 218)])
    c.fill(grow(band, 2.5), ribbon_dark)
    c.fill(band, lambda x, y: mix(mix(ribbon, WHITE, 0.18), ribbon, clamp01((y - 184.0) / 34.0)))
    fold_l = sd_polygon([(52, 218), (64, 218), (64, 226)])
    fold_r = sd_polygon([(192, 218), (204, 218), (192, 226)])
    c.fill(fold_l, hex_rgb("#5E2800"))
    c.fill(fold_r, hex_rgb("#5E2800"))
    for sx in (96.0, 128.0, 160.0):
        c.fill(grow(sd_polygon(star_points(sx, 201.5, 9.0, 3.8)), 0.6), hex_rgb("#FFE58A"))

    # Sparkles.
    for sx, sy, s in ((40.0, 40.0, 12.0), (222.0, 56.0, 9.0), (30.0, 150.0, 7.0)):
        c.fill(grow(sd_polygon(star_points(sx, sy, s, s * 0.28, -90.0, 4)), 0.5), hex_rgb("#FFF6C8"))
    save(c, SPRITES, "badge_best.png")


# ----------------------------------------------------------------------------------
# Icons: white on transparent, 128x128, thick round strokes

def icon(name, shape):
    c = Canvas(128, 128)
    c.fill(shape, WHITE)
    save(c, ICONS, name)


def mirror_x(f, width=128.0):
    return lambda x, y: f(width - x, y)


def turn_arrow():
    # Clockwise arc open at the upper right, arrowhead pointing along the turn.
    cx, cy, r = 64.0, 66.0, 36.0
    end = -62.0
    start = end - 290.0
    arc = sd_arc(cx, cy, r, start, 290.0, 13.0)
    a = math.radians(end)
    ex, ey = cx + r * math.cos(a), cy + r * math.sin(a)
    tx, ty = -math.sin(a), math.cos(a)          # direction of travel
    nx, ny = math.cos(a), math.sin(a)           # outward
    tip = (ex + tx * 20.0, ey + ty * 20.0)
    back = (ex - tx * 4.0, ey - ty * 4.0)
    head = grow(sd_polygon([tip, (back[0] + nx * 17.0, back[1] + ny * 17.0),
                            (back[0] - nx * 17.0, back[1] - ny * 17.0)]), 2.0)
    return union(arc, head)


def note_shape():
    head1 = sd_ellipse(42.0, 94.0, 15.0, 11.0, -22.0)
    head2 = sd_ellipse(90.0, 82.0, 15.0, 11.0, -22.0)
    stem1 = sd_segment(54.0, 90.0, 54.0, 32.0, 9.0)
    stem2 = sd_segment(102.0, 78.0, 102.0, 20.0, 9.0)
    beam = grow(sd_polygon([(54, 24), (102, 12), (102, 28), (54, 40)]), 2.0)
    return union(head1, head2, stem1, stem2, beam)


def speaker_shape(shift=0.0):
    body = sd_rbox(14 + shift, 48, 38 + shift, 80, 4)
    cone = grow(sd_polygon([(32 + shift, 49), (60 + shift, 26), (60 + shift, 102), (32 + shift, 79)]), 3.0)
    return union(body, cone)


def make_icons():
    w = 14.0
    arrow = union(sd_segment(100, 64, 30, 64, w), sd_segment(30, 64, 60, 34, w), sd_segment(30, 64, 60, 94, w))
    icon("left.png", arrow)
    icon("right.png", mirror_x(arrow))
    icon("rotate.png", turn_arrow())
    # Restart turns the other way and closes further, so the two never look alike.
    cx, cy, r = 64.0, 66.0, 36.0
    end = -118.0
    arc = sd_arc(cx, cy, r, end, 300.0, 13.0)
    a = math.radians(end)
    ex, ey = cx + r * math.cos(a), cy + r * math.sin(a)
    tx, ty = math.sin(a), -math.cos(a)
    nx, ny = math.cos(a), math.sin(a)
    tip = (ex + tx * 20.0, ey + ty * 20.0)
    back = (ex - tx * 4.0, ey - ty * 4.0)
    head = grow(sd_polygon([tip, (back[0] + nx * 17.0, back[1] + ny * 17.0),
                            (back[0] - nx * 17.0, back[1] - ny * 17.0)]), 2.0)
    icon("restart.png", union(arc, head))

    icon("drop.png", union(sd_polyline([(32, 30), (64, 60), (96, 30)], w),
                           sd_polyline([(32, 66), (64, 96), (96, 66)], w)))
    tray = sd_polyline([(24, 62), (24, 106), (104, 106), (104, 62)], 12.0)
    down = union(sd_segment(64, 16, 64, 80, 12.0), sd_polyline([(44, 60), (64, 82), (84, 60)], 12.0))
    icon("hold.png", union(tray, down))
    icon("pause.png", union(sd_rbox(34, 26, 56, 102, 6), sd_rbox(72, 26, 94, 102, 6)))
    icon("play.png", grow(sd_polygon([(44, 32), (98, 64), (44, 96)]), 6.0))
    house = grow(sd_polygon([(64, 20), (108, 60), (97, 60), (97, 106), (31, 106), (31, 60), (20, 60)]), 3.0)
    icon("home.png", subtract(house, sd_rbox(54, 76, 74, 112, 4)))
    screen = stroke(sd_rbox(16, 28, 112, 100, 16), 10.0)
    icon("video.png", union(screen, grow(sd_polygon([(56, 48), (82, 64), (56, 80)]), 3.0)))
    star = sd_polygon(star_points(64.0, 68.0, 52.0, 22.0))
    icon("rate.png", stroke(star, 10.0))

    note = note_shape()
    slash = sd_segment(18, 18, 110, 110, 11.0)
    slash_gap = sd_segment(18, 18, 110, 110, 27.0)
    icon("music_on.png", note)
    icon("music_off.png", union(subtract(note, slash_gap), slash))

    waves = union(sd_arc(60, 64, 22, -48, 96, 10.0), sd_arc(60, 64, 42, -48, 96, 10.0))
    icon("fx_on.png", union(speaker_shape(), waves))
    cross = union(sd_segment(78, 48, 108, 80, 10.0), sd_segment(78, 80, 108, 48, 10.0))
    icon("fx_off.png", union(speaker_shape(), cross))
    icon("close.png", union(sd_segment(32, 32, 96, 96, 16.0), sd_segment(96, 32, 32, 96, 16.0)))
    bubble = union(sd_rbox(14, 18, 114, 88, 20), sd_polygon([(34, 80), (62, 80), (28, 112)]))
    dots = _dots([(44.0, 53.0), (64.0, 53.0), (84.0, 53.0)], 7.0)
    icon("feedback.png", union(stroke(bubble, 10.0), dots))


# ----------------------------------------------------------------------------------
# Application icon

APP_CELL = 40
APP_LEFT = 28
APP_BOTTOM = 228
# (column, row from the bottom, kind): a ragged stack with a T about to drop into its gap.
APP_CELLS = [
    (0, 0, "ShapeL"), (1, 0, "ShapeL"), (2, 0, "ShapeJ"), (4, 0, "ShapeS"),
    (0, 1, "ShapeI"), (1, 1, "ShapeO"), (4, 1, "ShapeS"),
    (0, 2, "ShapeI"),
    (1, 3, "ShapeT"), (2, 3, "ShapeT"), (3, 3, "ShapeT"), (2, 2, "ShapeT"),
]


def app_background():
    top, bottom = hex_rgb("#24325A"), hex_rgb("#0D1226")
    return top, bottom


def draw_app_picture(c, k, dx, dy):
    """The icon's picture (the falling T over its stack, with motion streaks), drawn in the 256 px
    icon's coordinates scaled by k and moved by (dx, dy): each size is drawn at its own pixels."""
    for col, length in ((1, 30.0), (2, 48.0), (3, 24.0)):
        x = dx + k * (APP_LEFT + col * APP_CELL + APP_CELL * 0.5)
        ytop = dy + k * (APP_BOTTOM - 4 * APP_CELL)
        y0, y1, ln = ytop - k * (6.0 + length), ytop - k * 6.0, k * length
        streak = sd_segment(x, y0, x, y1, 6.0 * k)
        c.paint(lambda px, py, s=streak, y0=y0, ln=ln:
                clamp01(0.5 - s(px, py)) * clamp01((py - y0) / ln) * 0.45,
                hex_rgb("#CC79A7"))
    for col, row, kind in APP_CELLS:
        ox = dx + k * (APP_LEFT + col * APP_CELL)
        oy = dy + k * (APP_BOTTOM - (row + 1) * APP_CELL)
        draw_cell(c, ox, oy, k * APP_CELL, cell_colours(hex_rgb(PALETTE[kind][0])))


def app_icon(size):
    """The rounded application icon, drawn at size x size pixels."""
    c = Canvas(size, size)
    k = size / 256.0
    top, bottom = app_background()
    c.fill(sd_rbox(8 * k, 8 * k, 248 * k, 248 * k, 48 * k), hex_rgb("#3C4C7E"))
    c.fill(sd_rbox(11 * k, 11 * k, 245 * k, 245 * k, 45 * k),
           lambda x, y: mix(top, bottom, clamp01((y - 8.0 * k) / (240.0 * k))))
    draw_app_picture(c, k, 0.0, 0.0)
    return c


# The picture's bounding box in the 256 px icon: the cells and the streaks above them.
APP_PICTURE = (APP_LEFT, APP_BOTTOM - 4 * APP_CELL - 54.0, APP_LEFT + 5 * APP_CELL, APP_BOTTOM)


def maskable_icon(size):
    """The icon for launchers that cut their own shape (a circle, a squircle): the background
    fills the whole square, and the whole picture lies inside the middle circle of 80 % of the
    size that every such shape keeps."""
    c = Canvas(size, size)
    top, bottom = app_background()
    c.fill(lambda x, y: -1.0, lambda x, y: mix(top, bottom, clamp01(y / size)))
    x0, y0, x1, y1 = APP_PICTURE
    half_diagonal = math.hypot(x1 - x0, y1 - y0) / 2.0
    k = 0.4 * size * 0.96 / half_diagonal  # a little room inside the safe circle's edge
    draw_app_picture(c, k, size / 2.0 - k * (x0 + x1) / 2.0, size / 2.0 - k * (y0 + y1) / 2.0)
    return c


def make_app_icon():
    c = app_icon(256)
    save(c, ICONS, "cellfall.png")
    # Desktops list applications at 48 pixels; a shrunk copy beats their own scaling of 256.
    save(shrink(c, 48), ICONS, "cellfall_48.png")


def make_web_icons():
    """The browser build's icons (platform/web/icons): 192 and 512 px, each drawn at its size, and
    the maskable 512 px icon of the web manifest."""
    os.makedirs(WEB_ICONS, exist_ok=True)
    save(app_icon(192), WEB_ICONS, "cellfall-192.png")
    save(app_icon(512), WEB_ICONS, "cellfall-512.png")
    save(maskable_icon(512), WEB_ICONS, "cellfall-maskable-512.png")


def _box_weights(src, dst):
    """For each target pixel, the (source pixel, share) pairs of an area-average from src to dst."""
    k = src / dst
    out = []
    for i in range(dst):
        a, b = i * k, (i + 1) * k
        out.append([(s, (min(b, s + 1) - max(a, s)) / k) for s in range(int(a), min(src, int(math.ceil(b))))])
    return out


def shrink(canvas, size):
    """A size x size copy of a square canvas, each pixel the area-average of what it covers."""
    weights = _box_weights(canvas.w, size)
    out = Canvas(size, size)
    # The canvas keeps premultiplied colour, so plain averages of each channel are right.
    for src, dst in ((canvas.r, out.r), (canvas.g, out.g), (canvas.b, out.b), (canvas.a, out.a)):
        rows = [[sum(src[j * canvas.w + s] * w for s, w in ws) for ws in weights] for j in range(canvas.h)]
        for j, wj in enumerate(weights):
            for i in range(size):
                dst[j * size + i] = sum(rows[s][i] * w for s, w in wj)
    return out


def svg_hex(c):
    return "#%02X%02X%02X" % tuple(_to_byte(v) for v in c)


def make_app_svg():
    top, bottom = app_background()
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
           '<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
           '</linearGradient></defs>' % (svg_hex(top), svg_hex(bottom)),
           '<rect x="8" y="8" width="240" height="240" rx="48" fill="#3C4C7E"/>',
           '<rect x="11" y="11" width="234" height="234" rx="45" fill="url(#bg)"/>']
    k = APP_CELL / 128.0
    for col, row, kind in APP_CELLS:
        cols = cell_colours(hex_rgb(PALETTE[kind][0]))
        x0 = APP_LEFT + col * APP_CELL + 3 * k
        y0 = APP_BOTTOM - (row + 1) * APP_CELL + 3 * k
        s = APP_CELL - 6 * k
        line, bevel = 2.5 * k, 12.0 * k
        a0, a1 = x0 + line, x0 + s - line
        b0, b1 = y0 + line, y0 + s - line
        i0, i1 = a0 + bevel, a1 - bevel
        j0, j1 = b0 + bevel, b1 - bevel
        out.append('<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" rx="%.2f" fill="%s"/>'
                   % (x0, y0, s, s, 7 * k, svg_hex(cols["outline"])))
        quads = [
            ("top", [(a0, b0), (a1, b0), (i1, j0), (i0, j0)]),
            ("right", [(a1, b0), (a1, b1), (i1, j1), (i1, j0)]),
            ("bottom", [(a1, b1), (a0, b1), (i0, j1), (i1, j1)]),
            ("left", [(a0, b1), (a0, b0), (i0, j0), (i0, j1)]),
        ]
        for side, pts in quads:
            out.append('<polygon points="%s" fill="%s"/>'
                       % (" ".join("%.2f,%.2f" % p for p in pts), svg_hex(cols[side])))
        out.append('<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" fill="%s"/>'
                   % (i0, j0, i1 - i0, j1 - j0, svg_hex(cols["face"])))
    out.append("</svg>")
    path = os.path.join(ICONS, "cellfall.svg")
    with open(path, "w", encoding="ascii", newline="\n") as fh:
        fh.write("\n".join(out) + "\n")
    WRITTEN.append(path)
    print("wrote %s" % os.path.relpath(path, OUT))


# ----------------------------------------------------------------------------------

def check_palette():
    """The header comment is what people read; refuse to ship sprites that disagree with it."""
    try:
        with open(os.path.abspath(__file__), encoding="utf-8") as fh:
            lines = fh.read().splitlines()
    except OSError as err:
        fail("cannot read own source to check the palette comment: %s" % err)
    listed = {}
    for n, line in enumerate(lines, 1):
        if not line.startswith("#"):
            break
        parts = line[1:].split()
        if len(parts) == 3 and parts[0].startswith("Shape"):
            listed[parts[0]] = (parts[1].upper(), parts[2], n)
    for kind, (hexcol, mark) in PALETTE.items():
        if kind not in listed:
            fail("palette comment at the top of %s lacks %s" % (__file__, kind))
        chex, cmark, n = listed[kind]
        if chex != hexcol.upper() or cmark != mark:
            fail("%s line %d: comment says %s %s but PALETTE has %s %s"
                 % (__file__, n, chex, cmark, hexcol, mark))
    extra = set(listed) - set(PALETTE)
    if extra:
        fail("palette comment names unknown kinds: %s" % ", ".join(sorted(extra)))
    marks = [m for _, m in PALETTE.values()]
    if len(set(marks)) != len(marks):
        fail("two kinds share a face mark")
    for kind, (hexcol, mark) in PALETTE.items():
        if mark not in MARKS:
            fail("kind %s uses unknown mark '%s'" % (kind, mark))
        try:
            hex_rgb(hexcol)
        except ValueError as err:
            fail("kind %s: %s" % (kind, err))


# The empty cell's face (cell_empty.png) and the least contrast a kind must keep against it and
# against the ghost. The ghost's cells are ghost_cell.png tinted by the scene's Ghost colour: its
# face is white laid over the empty cell at the fill's alpha times the colour's, its corner marks
# the same at the marks' alpha; the marks must stand out from the empty cell by GHOST_CONTRAST.
EMPTY_FACE = "#161C26"
LEAST_CONTRAST = 3.0
GHOST_CONTRAST = 1.5


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def ghost_alpha():
    path = os.path.join(ROOT, "assets", "scenes", "Game.json")
    try:
        with open(path, encoding="utf-8") as fh:
            scene = json.load(fh)
    except (OSError, ValueError) as err:
        fail("cannot read the ghost's colour from %s: %s" % (path, err))
    for e in scene.get("entities", []):
        for c in e.get("components", []):
            if c.get("type") == "Ghost":
                return float(c["color"][3])
    fail("%s has no Ghost component" % path)


def check_contrast():
    # Every kind against the empty cell and against the ghost's face; the ghost's marks against
    # the empty cell.
    empty = hex_rgb(EMPTY_FACE)
    alpha = ghost_alpha()
    ghost_face = mix(empty, WHITE, GHOST_FILL * alpha)
    marks = contrast(mix(empty, WHITE, GHOST_MARKS * alpha), empty)
    print("contrast (kind, against the empty cell, against the ghost; ghost alpha %.2f, its marks %.2f:1):" % (alpha, marks))
    low = []
    for kind in sorted(PALETTE):
        face = hex_rgb(PALETTE[kind][0])
        vs_empty = contrast(face, empty)
        vs_ghost = contrast(face, ghost_face)
        print("  %-10s %5.2f:1  %5.2f:1" % (kind, vs_empty, vs_ghost))
        if min(vs_empty, vs_ghost) < LEAST_CONTRAST:
            low.append("%s (%.2f:1 against the empty cell, %.2f:1 against the ghost)" % (kind, vs_empty, vs_ghost))
    if low:
        fail("kinds below %.1f:1 contrast: %s" % (LEAST_CONTRAST, "; ".join(low)))
    if marks < GHOST_CONTRAST:
        fail("the ghost's marks stand only %.2f:1 against the empty cell (at least %.1f:1)" % (marks, GHOST_CONTRAST))


def main():
    if sys.version_info < (3, 6):
        fail("needs Python 3.6 or newer")
    check_palette()
    check_contrast()
    if "--check" in sys.argv[1:]:
        return
    for folder in (SPRITES, ICONS):
        os.makedirs(folder, exist_ok=True)
    make_cells()
    make_panel()
    make_button()
    make_focus()
    make_particle()
    make_walk_marks()
    make_ghost_cell()
    make_star()
    make_badge()
    make_icons()
    make_app_icon()
    make_app_svg()
    make_web_icons()
    print("palette (kind, hex, L*, mark):")
    for kind in sorted(PALETTE):
        hexcol, mark = PALETTE[kind]
        print("  %-10s %s  L*=%5.1f  %s" % (kind, hexcol, lightness(hex_rgb(hexcol)), mark))
    print("%d files written" % len(WRITTEN))


if __name__ == "__main__":
    main()
