#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the program icon (48x48, 32-bit RGBA) and writes it as a PNG and as an .ico that holds
that one PNG image. Standard library only, so it runs anywhere Python does.

Usage: make_icon.py OUTPUT_DIR
"""
import struct
import sys
import zlib
from pathlib import Path

SIZE = 48
SAMPLES = 4  # supersampling per axis, for smooth edges

TEAL = (0x0F, 0x76, 0x6E)
WHITE = (0xFF, 0xFF, 0xFF)
AMBER = (0xF5, 0x9E, 0x0B)


def inside_rounded_square(x, y, margin=2.0, radius=9.0):
    lo, hi = margin, SIZE - margin
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def colour_at(x, y):
    """A building of the community under a roof, on a teal tile; one lit window."""
    if not inside_rounded_square(x, y):
        return None
    # Roof.
    if inside_triangle(x, y, (9, 22), (39, 22), (24, 9)):
        return WHITE
    # Building body with two rows of windows cut out.
    if 12 <= x <= 36 and 22 <= y <= 39:
        for wx, wy in ((16, 25), (27, 25), (16, 32)):
            if wx <= x <= wx + 5 and wy <= y <= wy + 4:
                return TEAL
        if 27 <= x <= 32 and 32 <= y <= 36:
            return AMBER
        return WHITE
    return TEAL


def render():
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            acc = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    if c is not None:
                        covered += 1
                        for i in range(3):
                            acc[i] += c[i]
            if covered:
                row += bytes(round(v / covered) for v in acc)
                row.append(round(255 * covered / SAMPLES ** 2))
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + r for r in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(png_bytes):
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(png_bytes), 6 + 16)
    return directory + entry + png_bytes


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    image = png(render())
    (out / "vecinara_app.png").write_bytes(image)
    (out / "vecinara_app.ico").write_bytes(ico(image))


if __name__ == "__main__":
    main()
