#!/usr/bin/env python3
"""Reads the notes block (tag 75) of a LIFF 5 file on its own, with the standard library only.

usage: notes_block.py FILE
Prints "spacing=N align=N", "text=HEX", one line "style offset=O height=H ascent=A font=F face=B size=S
colour=R,G,B" per entry of the big-endian style table, and "soup=LENGTH". Every length and the style count are
checked against the block, which must be used up exactly.
"""
import struct
import sys


def part(data, at):
    (length,) = struct.unpack_from(">I", data, at)
    assert length != 0xFFFFFFFF, "an absent part"
    assert at + 4 + length <= len(data), "a part past the end of the block"
    return data[at + 4:at + 4 + length], at + 4 + length


def notes(data):
    spacing, align = struct.unpack_from(">II", data, 0)
    print("spacing=%d align=%d" % (spacing, align))
    text, at = part(data, 8)
    print("text=" + text.hex())
    styles, at = part(data, at)
    (count,) = struct.unpack_from(">H", styles, 0)
    assert len(styles) == 2 + 20 * count, "%d styles in %d bytes" % (count, len(styles))
    last = -1
    for n in range(count):
        offset, height, ascent, font, face, _, size, r, g, b = struct.unpack_from(">IhhhBBhHHH", styles, 2 + 20 * n)
        assert last < offset <= len(text) or (n == 0 and offset == 0), "style offsets"
        last = offset
        print("style offset=%d height=%d ascent=%d font=%d face=%d size=%d colour=%d,%d,%d"
              % (offset, height, ascent, font, face, size, r, g, b))
    soup, at = part(data, at)
    print("soup=%d" % len(soup))
    assert at == len(data), "%d bytes after the notes" % (len(data) - at)


def main():
    data = open(sys.argv[1], "rb").read()
    constant, magic, version, _, _, position = struct.unpack_from(">I4sihhI", data, 0)
    assert (constant, magic, version) == (0xFFFF, b"keld", 5), "not a LIFF 5 file"
    found = 0
    while position < len(data):
        tag, sub_id, following, owner, length = struct.unpack_from(">HHQ4sQ", data, position)
        assert position < following <= len(data), "the chain"
        if tag == 75:
            assert sub_id == 0 and owner == b"Kwph", "block 75 of %r sub-id %d" % (owner, sub_id)
            notes(data[position + 24:position + 24 + length])
            found += 1
        position = following
    assert found == 1, "%d notes blocks" % found


if __name__ == "__main__":
    main()
