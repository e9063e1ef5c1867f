"""Writes the TIFF files the reader's tests open, with what each must give.

tifffile writes what it can; the layouts it does not write (1- and 4-bit samples, packed 12-bit samples, 5-bit
RGB, damaged and refused files) are put together here with struct. For each file NAME.tif the folder gets
NAME.expect: "error CODE", or "pages N" and a line "page INDEX WIDTH HEIGHT DEPTH NAME" a page, and NAME.INDEX.raw:
the values the layer must hold, little-endian 16-bit, three a pixel for colour.

usage: tiff_fixtures.py FOLDER
"""

import os
import struct
import sys

import numpy as np
import tifffile

folder = sys.argv[1]
rng = np.random.default_rng(20260501)


def expect(name, pages=None, error=None):
    with open(os.path.join(folder, name + ".expect"), "w") as out:
        if error is not None:
            out.write("error %d\n" % error)
            return
        out.write("pages %d\n" % len(pages))
        for index, (depth, page_name, values) in enumerate(pages):
            height, width = values.shape[:2]
            out.write("page %d %d %d %d %s\n" % (index, width, height, depth, page_name))
            values.astype("<u2").tofile(os.path.join(folder, "%s.%d.raw" % (name, index)))


def path(name):
    return os.path.join(folder, name + ".tif")


TYPES = {1: "B", 2: "B", 3: "H", 4: "I", 5: "I"}


def write_tiff(name, order, pages, first_offset=None):
    """pages: (tags, strips, next) each; tags (tag, type, values); the strips fill StripOffsets/StripByteCounts
    when those tags are given as None. next: None for the next page (0 for the last), or an IFD index."""
    e = "<" if order == "II" else ">"
    blob = bytearray(order.encode() + struct.pack(e + "HI", 42, 0))
    if first_offset is not None:
        blob += bytes(first_offset - len(blob))
    ifd_offsets = []
    fixups = []
    for tags, strips, following in pages:
        offsets = []
        for strip in strips:
            offsets.append(len(blob))
            blob += strip
            if len(blob) % 2:
                blob += b"\0"
        filled = []
        for tag, kind, values in sorted(tags, key=lambda t: t[0]):
            if values is None and tag == 273:
                values = offsets
            elif values is None and tag == 279:
                values = [len(s) for s in strips]
            if kind == 2 and isinstance(values, (bytes, str)):
                values = list(values.encode() if isinstance(values, str) else values)
            data = struct.pack(e + TYPES[kind] * len(values), *values)
            count = len(values) // 2 if kind == 5 else len(values)
            if len(data) <= 4:
                field = data + bytes(4 - len(data))
            else:
                field = struct.pack(e + "I", len(blob))
                blob += data
                if len(blob) % 2:
                    blob += b"\0"
            filled.append((tag, kind, count, field))
        ifd_offsets.append(len(blob))
        blob += struct.pack(e + "H", len(filled))
        for tag, kind, count, field in filled:
            blob += struct.pack(e + "HHI", tag, kind, count) + field
        fixups.append((len(blob), following))
        blob += bytes(4)
    struct.pack_into(e + "I", blob, 4, ifd_offsets[0])
    for n, (at, following) in enumerate(fixups):
        target = ifd_offsets[n + 1] if following is None and n + 1 < len(ifd_offsets) else 0
        if following is not None:
            target = ifd_offsets[following] if following >= 0 else following & 0xFFFFFFFF
        struct.pack_into(e + "I", blob, at, target)
    with open(path(name), "wb") as out:
        out.write(blob)
    return ifd_offsets


def grey_tags(width, height, bits, photometric=1, samples=1, rows=None, extra=()):
    tags = [(256, 4, [width]), (257, 4, [height]), (258, 3, [bits] * samples), (259, 3, [1]), (262, 3, [photometric]),
            (273, 4, None), (277, 3, [samples]), (279, 4, None)]
    if rows is not None:
        tags.append((278, 3, [rows]))
    return tags + list(extra)


# tifffile's own files.
values = rng.integers(0, 256, (2, 7, 13), dtype=np.uint8)
tifffile.imwrite(path("grey8_mm"), values, byteorder=">", photometric="minisblack", resolution=(20000, 20000),
                 resolutionunit="CENTIMETER", extratags=[(285, "s", 0, "first page", True)], metadata=None)
expect("grey8_mm", [(8, "first page", 255 - values[0]), (8, "grey8_mm.tif 2", 255 - values[1])])

values = rng.integers(0, 256, (5, 9), dtype=np.uint8)
tifffile.imwrite(path("grey8_white"), values, photometric="miniswhite", metadata=None)
expect("grey8_white", [(8, "grey8_white.tif", values)])

for order, name in (("<", "grey16_ii"), (">", "grey16_mm")):
    values = rng.integers(0, 65536, (3, 5, 9), dtype=np.uint16)
    tifffile.imwrite(path(name), values, byteorder=order, photometric="minisblack", metadata=None)
    expect(name, [(16, name + ".tif" + ("" if i == 0 else " %d" % (i + 1)), values[i]) for i in range(3)])

values = rng.integers(0, 4096, (6, 11), dtype=np.uint16)
tifffile.imwrite(path("grey12_max"), values, photometric="minisblack", extratags=[(281, "H", 1, 4095, True)],
                 metadata=None)
expect("grey12_max", [(12, "grey12_max.tif", values)])

values = rng.integers(0, 256, (4, 6), dtype=np.uint8)
colormap = rng.integers(0, 65536, (3, 256), dtype=np.uint16)
tifffile.imwrite(path("palette8"), values, photometric="palette", colormap=colormap, metadata=None)
expect("palette8", [(8, "palette8.tif", values)])
colormap.astype("<u2").tofile(os.path.join(folder, "palette8.colormap"))

values = rng.integers(0, 256, (5, 7, 3), dtype=np.uint8)
tifffile.imwrite(path("rgb_chunky"), values, photometric="rgb", metadata=None)
expect("rgb_chunky", [(32, "rgb_chunky.tif", values)])

# Pages of more than a megabyte as layers, each read into the block of the one let go before it.
values = rng.integers(0, 256, (2, 600, 700, 3), dtype=np.uint8)
tifffile.imwrite(path("rgb_large"), values, photometric="rgb", metadata=None)
expect("rgb_large", [(32, "rgb_large.tif", values[0]), (32, "rgb_large.tif 2", values[1])])

values = rng.integers(0, 256, (3, 6, 5), dtype=np.uint8)
tifffile.imwrite(path("rgb_planar"), values, byteorder=">", photometric="rgb", planarconfig="separate",
                 metadata=None)
expect("rgb_planar", [(32, "rgb_planar.tif", np.moveaxis(values, 0, -1))])

tifffile.imwrite(path("rgba"), rng.integers(0, 256, (4, 4, 4), dtype=np.uint8), photometric="rgb",
                 extrasamples=[2], metadata=None)
expect("rgba", error=1015)

# Grey with an alpha sample, as image editors save it, is refused like RGB with alpha.
for name, kind in (("grey8_alpha", np.uint8), ("grey16_alpha", np.uint16)):
    tifffile.imwrite(path(name), np.zeros((5, 6, 2), kind), photometric="minisblack", extrasamples=[2], metadata=None)
    expect(name, error=1015)

# Signed and floating-point samples would read as other numbers: refused. Unsigned ones that say so are read.
for name, kind in (("signed16", np.int16), ("float16", np.float16)):
    tifffile.imwrite(path(name), np.zeros((5, 6), kind), photometric="minisblack", metadata=None)
    expect(name, error=1015)
values = rng.integers(0, 65536, (5, 6), dtype=np.uint16)
tifffile.imwrite(path("unsigned16_said"), values, photometric="minisblack", extratags=[(339, "H", 1, 1, True)],
                 metadata=None)
expect("unsigned16_said", [(16, "unsigned16_said.tif", values)])

tifffile.imwrite(path("second_deflated"), np.zeros((4, 4), np.uint8), metadata=None)
tifffile.imwrite(path("second_deflated"), np.zeros((4, 4), np.uint8), compression="zlib", append=True,
                 metadata=None)
expect("second_deflated", error=1015)

# Layouts tifffile does not write.
values = rng.integers(0, 2, (5, 11), dtype=np.uint8)
write_tiff("bits1_mm", "MM", [(grey_tags(11, 5, 1, rows=5), [np.packbits(values, axis=1).tobytes()], None)])
expect("bits1_mm", [(1, "bits1_mm.tif", 1 - values)])

values = rng.integers(0, 16, (3, 5), dtype=np.uint8)
padded = np.pad(values, ((0, 0), (0, 1)))
nibbles = (padded[:, 0::2] << 4) | padded[:, 1::2]
write_tiff("bits4_ii", "II", [(grey_tags(5, 3, 4, rows=3), [nibbles.astype(np.uint8).tobytes()], None)])
expect("bits4_ii", [(4, "bits4_ii.tif", 15 - values)])


def pack12(row):
    out = bytearray()
    for x in range(0, len(row), 2):
        a = int(row[x])
        b = int(row[x + 1]) if x + 1 < len(row) else 0
        out += bytes([a >> 4, ((a & 15) << 4) | (b >> 8), b & 255])
    return bytes(out[: (3 * len(row) + 1) // 2])


values = rng.integers(0, 4096, (9, 7), dtype=np.uint16)
strips = [b"".join(pack12(r) for r in values[y:y + 4]) for y in range(0, 9, 4)]
write_tiff("packed12_odd", "II", [(grey_tags(7, 9, 12, rows=4), strips, None)])
expect("packed12_odd", [(12, "packed12_odd.tif", values)])

values = rng.integers(0, 32, (4, 5, 3), dtype=np.uint16)
words = (values[..., 0] << 10) | (values[..., 1] << 5) | values[..., 2]
write_tiff("rgb15_ii", "II", [(grey_tags(5, 4, 5, photometric=2, samples=3, rows=4), [words.astype(">u2").tobytes()],
                               None)])
expect("rgb15_ii", [(16, "rgb15_ii.tif", values)])

tags = grey_tags(4, 4, 8, photometric=2, samples=1, rows=4)
tags = [(277, 3, [4]) if t[0] == 277 else t for t in tags]
write_tiff("samples4_onebits", "II", [(tags, [bytes(64)], None)])
expect("samples4_onebits", error=1012)

tags = [(259, 3, [5]) if t[0] == 259 else t for t in grey_tags(4, 4, 8, rows=4)]
write_tiff("lzw", "II", [(tags, [bytes(16)], None)])
expect("lzw", error=1015)

write_tiff("rgb16", "II", [(grey_tags(2, 2, 16, photometric=2, samples=3, rows=2), [bytes(24)], None)])
expect("rgb16", error=1012)

write_tiff("rows0", "MM", [(grey_tags(4, 4, 8, rows=0), [bytes(16)], None)])
expect("rows0", error=1014)

# A chain whose second directory leads back to the first: two pages, then it ends.
values = rng.integers(0, 256, (2, 3, 3), dtype=np.uint8)
write_tiff("loop", "II", [(grey_tags(3, 3, 8, photometric=0, rows=3), [values[0].tobytes()], None),
                          (grey_tags(3, 3, 8, photometric=0, rows=3), [values[1].tobytes()], 0)])
expect("loop", [(8, "loop.tif", values[0]), (8, "loop.tif 2", values[1])])

# A name of four characters stands in the entry, with no NUL.
values = rng.integers(0, 256, (2, 2), dtype=np.uint8)
write_tiff("name4", "MM", [(grey_tags(2, 2, 8, photometric=0, rows=2, extra=[(285, 2, b"ABCD")]),
                            [values.tobytes()], None)])
expect("name4", [(8, "ABCD", values)])

# Damaged: a strip past the end, an entry count past the end, a value array past the end.
tags = grey_tags(4, 4, 8, rows=4)
tags = [(273, 4, [1 << 20]) if t[0] == 273 else t for t in tags]
write_tiff("strip_beyond", "II", [(tags, [bytes(16)], None)])
expect("strip_beyond", error=1014)

write_tiff("count_beyond", "II", [(grey_tags(4, 4, 8, rows=4), [bytes(16)], None)])
with open(path("count_beyond"), "r+b") as f:
    first = struct.unpack("<I", f.read(8)[4:])[0]
    f.seek(first)
    f.write(struct.pack("<H", 5000))
expect("count_beyond", error=1014)

tags = grey_tags(4, 4, 8, rows=4)
tags = [(258, 3, [8, 8, 8]) if t[0] == 258 else t for t in tags]
tags = [(277, 3, [3]) if t[0] == 277 else t for t in tags]
write_tiff("values_beyond", "MM", [(tags, [bytes(48)], None)])
with open(path("values_beyond"), "r+b") as f:
    data = bytearray(f.read())
    first = struct.unpack(">I", data[4:8])[0]
    entries = struct.unpack(">H", data[first:first + 2])[0]
    for n in range(entries):
        at = first + 2 + 12 * n
        if struct.unpack(">H", data[at:at + 2])[0] == 258:
            struct.pack_into(">I", data, at + 8, len(data) - 2)
    f.seek(0)
    f.write(data)
expect("values_beyond", error=1014)

# Fewer strips than the rows need, and strip offsets whose values are said to stand at offset 0.
write_tiff("too_few_strips", "II", [(grey_tags(4, 8, 8, rows=2), [bytes(8), bytes(8)], None)])
expect("too_few_strips", error=1014)

write_tiff("offsets_at_zero", "MM", [(grey_tags(4, 8, 8, rows=2), [bytes(8)] * 4, None)])
with open(path("offsets_at_zero"), "r+b") as f:
    data = bytearray(f.read())
    first = struct.unpack(">I", data[4:8])[0]
    for n in range(struct.unpack(">H", data[first:first + 2])[0]):
        at = first + 2 + 12 * n
        if struct.unpack(">H", data[at:at + 2])[0] == 273:
            struct.pack_into(">I", data, at + 8, 0)
    f.seek(0)
    f.write(data)
expect("offsets_at_zero", error=1014)

# 16-bit samples read straight into the layer: a short strip leaves its missing row as a cleared image has it.
values = rng.integers(0, 65536, (6, 3), dtype=np.uint16)
write_tiff("deep_short_strip", "MM", [(grey_tags(3, 6, 16, rows=2),
                                       [values[y:y + 2].astype(">u2").tobytes()[:6] if y == 2
                                        else values[y:y + 2].astype(">u2").tobytes() for y in range(0, 6, 2)], None)])
short = values.copy()
short[3] = 65535
expect("deep_short_strip", [(16, "deep_short_strip.tif", short)])

# ImageJ stacks: 4 pixels a unit, the unit only in the description (ResolutionUnit none).
for unit, name in (("um", "imagej_um"), ("micron", "imagej_micron"), ("\\u00B5m", "imagej_mu"), ("nm", "imagej_nm"),
                   ("mm", "imagej_mm"), ("cm", "imagej_cm"), ("furlong", "imagej_other")):
    tifffile.imwrite(path(name), rng.integers(0, 4096, (3, 6, 5), dtype=np.uint16), imagej=True,
                     resolution=(4, 4), metadata={"unit": unit, "spacing": 0.5, "min": 100, "max": 4000,
                                                  "finterval": 0.25}
                     if name == "imagej_um" else {"unit": unit, "spacing": 0.5})

# Offsets between 2 and 4 GB, as large stacks have them: a sparse file.
values = rng.integers(0, 256, (3, 4), dtype=np.uint8)
write_tiff("high_offsets", "II", [(grey_tags(4, 3, 8, photometric=0, rows=3), [values.tobytes()], None)],
           first_offset=(1 << 31) + 64)
expect("high_offsets", [(8, "high_offsets.tif", values)])

# Strips apart from each other (each padded to an even length) and a short last strip.
values = rng.integers(0, 256, (7, 3), dtype=np.uint8)
write_tiff("strips_apart", "MM", [(grey_tags(3, 7, 8, photometric=0, rows=2),
                                   [values[y:y + 2].tobytes()[:5] if y == 2 else values[y:y + 2].tobytes()
                                    for y in range(0, 7, 2)], None)])
short = values.copy()
short[3] = 0
expect("strips_apart", [(8, "strips_apart.tif", short)])

# RGB rows are read straight into the layer as well: a short strip leaves its missing row white, as a cleared
# image has it.
values = rng.integers(0, 256, (6, 9, 3), dtype=np.uint8)
write_tiff("rgb_short_strip", "II", [(grey_tags(9, 6, 8, photometric=2, samples=3, rows=2),
                                      [values[y:y + 2].tobytes()[:27] if y == 2 else values[y:y + 2].tobytes()
                                       for y in range(0, 6, 2)], None)])
short = values.copy()
short[3] = 255
expect("rgb_short_strip", [(32, "rgb_short_strip.tif", short)])

# A camera's frame in 16-bit samples with no display range stored: values 200 to 3000, a dead pixel (0) and a
# saturated one; and a frame of one value, which has no window to stretch.
values = rng.integers(200, 3001, (8, 10), dtype=np.uint16)
values[0, 0], values[0, 1], values[1, 0], values[1, 1] = 200, 3000, 0, 65535
tifffile.imwrite(path("camera16"), values, photometric="minisblack", metadata=None)
expect("camera16", [(16, "camera16.tif", values)])
values = np.full((4, 5), 700, np.uint16)
tifffile.imwrite(path("flat16"), values, photometric="minisblack", metadata=None)
expect("flat16", [(16, "flat16.tif", values)])
