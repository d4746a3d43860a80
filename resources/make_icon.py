#!/usr/bin/env python3
"""Draws the program's icon (a page with text lines) and writes it as an
ICO file of 16, 32, 48 and 256 pixel images (the larger for Explorer's
views) in 32-bit colour, each as PNG: the exe then carries a fifth of what
bitmaps would cost, and every Windows since Vista reads them. The same
bytes on every run."""
import struct
import sys
import zlib


def draw(size):
    s = size / 32.0
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def rect(x0, y0, x1, y1, rgba):
        for y in range(max(0, int(y0 * s)), min(size, int(y1 * s + 0.999))):
            for x in range(max(0, int(x0 * s)), min(size, int(x1 * s + 0.999))):
                px[y][x] = rgba

    outline = (40, 60, 110, 255)
    paper = (250, 250, 245, 255)
    ink = (60, 110, 200, 255)
    rect(5, 2, 27, 30, outline)          # page border
    rect(6, 3, 26, 29, paper)            # page
    for i, width in enumerate((16, 12, 15, 10, 14)):
        y = 7 + i * 4
        rect(9, y, 9 + width, y + 2, ink)  # text lines
    rect(21, 2, 27, 8, (0, 0, 0, 0))     # folded corner cut
    for d in range(6):
        rect(21 + d, 2 + d, 22 + d, 3 + d, outline)
    return px


def png(size):
    px = draw(size)
    rows = [b"".join(struct.pack("BBBB", *p) for p in row) for row in px]
    # A row like the one above can go as the "up" filter, all zeros: the
    # large image is mostly such rows, and that halves its size.
    plain = zlib.compress(b"".join(b"\0" + row for row in rows), 9)
    up = zlib.compress(b"".join(b"\2" + bytes(len(row)) if i and row == rows[i - 1] else b"\0" + row
                                for i, row in enumerate(rows)), 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", min(plain, up, key=len)) +
            chunk(b"IEND", b""))


def main(path):
    images = [(n, png(n)) for n in (16, 32, 48, 256)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in images:
        # A width or height of 256 is written as 0.
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(data for _, data in images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "PellLoader.ico")
