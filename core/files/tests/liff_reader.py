#!/usr/bin/env python3
"""Reads a LIFF 5 file on its own, with struct and python3-lzo, and prints what it holds.

usage: liff_reader.py FILE OUTPUT_FOLDER
Prints one line per fact ("header ...", "tags ...", "layerN ...", "pixelN ...", ...) and writes the raw
pixels of image N, decompressed, to OUTPUT_FOLDER/layerN.raw.
"""
import os
import struct
import sys

import lzo

LAYER_HEADER = 298
DEPTHS = {1: 1, 2: 2, 3: 4, 4: 4, 5: 8, 6: 8, 7: 16, 8: 32}


def colour_table(data):
    seed, flags, last = struct.unpack_from(">IhH", data, 0)
    count = last + 1
    assert len(data) == 8 + 8 * count, "colour table size"
    entries = [struct.unpack_from(">4H", data, 8 + 8 * i) for i in range(count - 1)]
    entries.append(struct.unpack_from("<4H", data, 8 + 8 * (count - 1)))
    return entries


def pixel(raw, code, width, height, x, y):
    """The value of pixel (x, y) of raw rows stored big-endian: deep samples two bytes each with spare rows
    after the image, other pixels in rows of the image's row bytes."""
    row_bytes = 2 * width if code >= 9 else len(raw) // height
    row = raw[y * row_bytes:(y + 1) * row_bytes]
    if code == 8:
        return struct.unpack_from(">I", row, 4 * x)[0]
    if code == 7 or code >= 9:
        return struct.unpack_from(">H", row, 2 * x)[0]
    depth = DEPTHS[code]
    bits = row[x * depth // 8]
    shift = 8 - depth - (x * depth) % 8
    return (bits >> shift) & ((1 << depth) - 1)


def image_block(data, index, out, info):
    width, height, raw_size, compressed = struct.unpack_from(">IIII", data, 0)
    raw = lzo.decompress(bytes(data[16:16 + compressed]), False, raw_size)
    assert len(raw) == raw_size, "raw size"
    at = 16 + compressed
    (table_size,) = struct.unpack_from(">I", data, at)
    colour_table(data[at + 4:at + 4 + table_size])
    at += 4 + table_size
    code = info["code"]
    if 9 <= code <= 16:
        (lut_size,) = struct.unpack_from(">I", data, at)
        assert lut_size == 1 << code, "deep LUT size"
        print("lut%d %d" % (index, lut_size))
        at += 4 + lut_size
    assert at == len(data), "image block length"
    with open(os.path.join(out, "layer%d.raw" % index), "wb") as f:
        f.write(raw)
    print("pixel%d %d" % (index, pixel(raw, code, width, height, 5, 3)))
    return width, height


def main():
    path, out = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    constant, magic, version, images, next_layer, first = struct.unpack_from(">I4siHhI", data, 0)
    assert constant == 0xFFFF and magic == b"keld", "header"
    print("header version=%d images=%d next=%d" % (version, images, next_layer))
    tags = []
    position = 20
    image = -1
    while position < len(data):
        tag, sub_id, following, owner, length = struct.unpack_from(">HHQ4sQ", data, position)
        assert following > position and following <= len(data), "next"
        tags.append(chr(tag))
        body = position + 24
        if tag == 68 and owner == b"RAWi":
            image += 1
            header = data[body:body + LAYER_HEADER]
            number, layer_type = struct.unpack_from(">hh", header, 4)
            (code,) = struct.unpack_from(">I", header, 22)
            name = header[43:43 + header[42]].decode("mac_roman")
            pixels = data[body + LAYER_HEADER:body + LAYER_HEADER + length]
            width, height = image_block(pixels, image, out, {"code": code})
            print("layer%d number=%d type=%d code=%d size=%dx%d name=%s"
                  % (image, number, layer_type, code, width, height, name))
            if header[0]:
                print("time%d %d" % (image, struct.unpack_from(">q", header, 170)[0]))
        else:
            block = data[body:body + length]
            assert len(block) == length, "block length"
            if tag == 72:
                words = [w for w in block.split(b"\0") if len(w) > 2 and w.isascii()]
                print("user%d %s" % (image, b" ".join(words).decode("ascii", "replace")))
            elif tag == 73:
                (count,) = struct.unpack_from(">I", block, 0)
                at, steps = 4, []
                for _ in range(count):
                    assert block[at:at + 4] == b"DCSt", "density step magic"
                    (degree,) = struct.unpack_from(">i", block, at + 4)
                    (n,) = struct.unpack_from(">i", block, at + 58)
                    points = [struct.unpack_from(">dd", block, at + 62 + 16 * i) for i in range(n)]
                    at += 62 + 16 * n
                    texts = []
                    for _ in range(3):
                        (size,) = struct.unpack_from(">I", block, at)
                        texts.append(block[at + 4:at + 4 + size].decode("mac_roman"))
                        at += 4 + size + 1
                    steps.append("degree=%d %s units=%s" % (degree, " ".join("%r:%r" % p for p in points), texts[1]))
                print("density%d steps=%d %s" % (image, count, " ".join(steps)))
            elif tag == 76:
                assert length == 41, "scale bar size"
                shown, corner, red, green, blue, hidden, bar = struct.unpack_from(">BH3HBI", block, 0)
                print("scalebar shown=%d corner=%d colour=%d,%d,%d bar=%d" % (shown, corner, red, green, blue, bar))
        position = following
    print("tags " + " ".join(tags))


if __name__ == "__main__":
    main()
