#!/usr/bin/env python3
"""Lays every generated sprite and icon onto one picture for a quick look.

Reads only the 8-bit RGBA PNGs that make_sprites.py writes. The sheet goes to
/tmp/cellfall_contact_sheet.png (or the path given) and is not part of the game.

Run from the repository root: python3 tools/contact_sheet.py [OUT.png]
"""

import os
import struct
import sys
import zlib

# Importing the generator must not leave a __pycache__ in the checkout.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_sprites as ms  # noqa: E402


def read_png(path):
    with open(path, "rb") as fh:
        data = fh.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG" % path)
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        length = struct.unpack(">I", data[pos:pos + 4])[0]
        tag = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            if depth != 8 or ctype != 6:
                raise ValueError("%s: only 8-bit RGBA is read here" % path)
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = w * 4
    rows, prev, p = [], bytearray(stride), 0
    for _ in range(h):
        kind = raw[p]
        line = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = prev[i]
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + ms._paeth(left, up, prev[i - 4] if i >= 4 else 0)) & 0xFF
        rows.append(line)
        prev = line
    return w, h, rows


def place(sheet, path, ox, oy, scale=1):
    """Composites a PNG at (ox, oy), shrunk by an integer factor with a box filter."""
    w, h, rows = read_png(path)
    for j in range(h // scale):
        for i in range(w // scale):
            acc = [0.0, 0.0, 0.0, 0.0]
            for dj in range(scale):
                row = rows[j * scale + dj]
                for di in range(scale):
                    k = (i * scale + di) * 4
                    a = row[k + 3] / 255.0
                    acc[0] += row[k] / 255.0 * a
                    acc[1] += row[k + 1] / 255.0 * a
                    acc[2] += row[k + 2] / 255.0 * a
                    acc[3] += a
            n = float(scale * scale)
            a = acc[3] / n
            if a <= 0.0:
                continue
            tx, ty = ox + i, oy + j
            if not (0 <= tx < sheet.w and 0 <= ty < sheet.h):
                continue
            t = ty * sheet.w + tx
            inv = 1.0 - a
            sheet.r[t] = acc[0] / n + sheet.r[t] * inv
            sheet.g[t] = acc[1] / n + sheet.g[t] * inv
            sheet.b[t] = acc[2] / n + sheet.b[t] * inv
            sheet.a[t] = a + sheet.a[t] * inv


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/cellfall_contact_sheet.png"
    kinds = sorted(ms.PALETTE)
    cells = ["cell_%s.png" % k for k in kinds] + ["cell_white.png", "cell_empty.png"]
    others = ["panel.png", "button.png", "star.png", "badge_best.png", "particle.png"]
    icons = sorted(f for f in os.listdir(ms.ICONS) if f.endswith(".png") and f != "cellfall.png")

    sheet = ms.Canvas(1400, 1080)
    bg = ms.hex_rgb("#202632")
    sheet.fill(lambda x, y: -1.0, bg)

    # Full-size cells, then the same cells at 32 px as the field shows them.
    for n, name in enumerate(cells):
        place(sheet, os.path.join(ms.SPRITES, name), 8 + (n % 10) * 132, 8 + (n // 10) * 132)
    for n, name in enumerate(cells):
        place(sheet, os.path.join(ms.SPRITES, name), 8 + n * 32, 280, 4)
    for n, name in enumerate(cells[:-1]):
        place(sheet, os.path.join(ms.SPRITES, "cell_empty.png"), 8 + n * 32, 316, 4)
        if n % 2 == 0:
            place(sheet, os.path.join(ms.SPRITES, name), 8 + n * 32, 316, 4)
    x = 8
    for name in others:
        place(sheet, os.path.join(ms.SPRITES, name), x, 360)
        x += 264 if name != "particle.png" else 72
    for n, name in enumerate(icons):
        place(sheet, os.path.join(ms.ICONS, name), 8 + (n % 10) * 132, 630 + (n // 10) * 132)
    place(sheet, os.path.join(ms.ICONS, "cellfall.png"), 8 + 8 * 132, 630 + 132)

    with open(out, "wb") as fh:
        fh.write(ms.png_bytes(sheet.w, sheet.h, sheet.rgba_rows()))
    print("wrote %s" % out)


if __name__ == "__main__":
    main()
