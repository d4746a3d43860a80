#!/usr/bin/env python3
"""Draws the program's icon (a page with text lines) and writes it as an
ICO file with 16 and 32 pixel images in 32-bit colour, each stored as a PNG
(the system reads PNG images in icons): a drawing of few colours compresses
to a tenth of the plain bitmap, and the exe has a size budget."""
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


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def image(size):
    px = draw(size)
    # Filter type 0 on every row; RGBA, 8 bits a channel.
    raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *p) for p in row) for row in px)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main(path):
    sizes = (16, 32)
    images = [image(n) for n in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "PellLoader.ico")
