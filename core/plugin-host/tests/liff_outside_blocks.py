#!/usr/bin/env python3
"""Writes and lists LIFF 5 files on its own, following the format, with the standard library only.

usage: liff_outside_blocks.py write FILE    writes two 8 x 2 32-bit layers, a document block of tag 71 before
                                             the first image and a block of tag 74 after the first layer's
       liff_outside_blocks.py blocks FILE   prints one line per block in chain order: "image NAME" for a
                                             layer, else "TAG SUBID OWNER HEXDATA"
The pixels are stored as one LZO1X literal run, which any LZO1X decompressor reads.
"""
import struct
import sys

WIDTH, HEIGHT = 8, 2
LAYER_HEADER = 298
DOCUMENT_BLOCK = (71, 0, b"Msrs", b"measurements that no installed plug-in reads")
LAYER_BLOCK = (74, 7, b"Gone", b"\x00\x01kept with the first layer\xff")


def lzo_literals(raw):
    assert 4 <= len(raw) <= 238
    return bytes([17 + len(raw)]) + raw + b"\x11\x00\x00"


def layer_header(number, name):
    header = bytearray(LAYER_HEADER)
    header[0] = 1
    struct.pack_into(">hhhhh", header, 4, number, 1, 32, 100, 0)
    header[15:18] = b"\x01\x01\x01"
    struct.pack_into(">I", header, 22, 8)
    header[42] = len(name)
    header[43:43 + len(name)] = name
    return bytes(header)


def image_block(position, number, name, seed):
    raw = bytes((seed * 37 + i * 11) & 0xFF if i % 4 else 0 for i in range(WIDTH * HEIGHT * 4))
    packed = lzo_literals(raw)
    table = struct.pack(">IhH", 0, 0, 0) + struct.pack("<4H", 0, 0, 0, 0)
    data = struct.pack(">IIII", WIDTH, HEIGHT, len(raw), len(packed)) + packed
    data += struct.pack(">I", len(table)) + table
    following = position + 24 + LAYER_HEADER + len(data)
    return struct.pack(">HHQ4sQ", 68, 0, following, b"RAWi", len(data)) + layer_header(number, name) + data


def block(position, tag, sub_id, owner, data):
    return struct.pack(">HHQ4sQ", tag, sub_id, position + 24 + len(data), owner, len(data)) + data


def write(path):
    out = bytearray(struct.pack(">I4sihhI", 0xFFFF, b"keld", 5, 2, 3, 20))
    out += block(len(out), *DOCUMENT_BLOCK)
    out += image_block(len(out), 1, b"outside one", 1)
    out += block(len(out), *LAYER_BLOCK)
    out += image_block(len(out), 2, b"outside two", 2)
    with open(path, "wb") as f:
        f.write(out)


def blocks(path):
    data = open(path, "rb").read()
    constant, magic, version, count, _, position = struct.unpack_from(">I4sihhI", data, 0)
    assert (constant, magic, version) == (0xFFFF, b"keld", 5), "not a LIFF 5 file"
    while position < len(data):
        tag, sub_id, following, owner, length = struct.unpack_from(">HHQ4sQ", data, position)
        if tag == 68 and owner == b"RAWi":
            name = data[position + 24 + 43:position + 24 + 43 + data[position + 24 + 42]]
            print("image", name.decode("mac_roman"))
        else:
            body = data[position + 24:position + 24 + length]
            print(tag, sub_id, owner.decode("mac_roman"), body.hex())
        assert following > position, "the chain goes back"
        position = following


if __name__ == "__main__":
    {"write": write, "blocks": blocks}[sys.argv[1]](sys.argv[2])
