#!/usr/bin/env python3
"""Writes the fill pane's 36 colour patterns (8x8 PNG files colour-pattern-2600.png .. -2635.png): six designs,
each in six pairs of colours."""
import struct
import zlib

DESIGNS = [
    lambda x, y: (x + y) % 2 == 0,  # fine checks
    lambda x, y: (x // 4 + y // 4) % 2 == 0,  # large checks
    lambda x, y: y % 4 < 2,  # horizontal stripes
    lambda x, y: x % 4 < 2,  # vertical stripes
    lambda x, y: (x + y) % 4 < 2,  # diagonal stripes
    lambda x, y: (x % 4 == 1 and y % 4 == 1) or (x % 4 == 2 and y % 4 == 2)  # dots
    or (x % 4 == 1 and y % 4 == 2) or (x % 4 == 2 and y % 4 == 1),
]
PAIRS = [
    ((204, 0, 0), (255, 255, 255)),
    ((0, 153, 0), (255, 255, 255)),
    ((0, 0, 204), (255, 255, 255)),
    ((255, 204, 0), (0, 0, 0)),
    ((0, 204, 204), (153, 0, 153)),
    ((255, 102, 0), (102, 51, 0)),
]


def png(pixels, width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(v for p in pixels[y * width:(y + 1) * width] for v in p) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


for d, design in enumerate(DESIGNS):
    for c, (fore, back) in enumerate(PAIRS):
        pixels = [fore if design(x, y) else back for y in range(8) for x in range(8)]
        with open("colour-pattern-%d.png" % (2600 + d * 6 + c), "wb") as out:
            out.write(png(pixels, 8, 8))
