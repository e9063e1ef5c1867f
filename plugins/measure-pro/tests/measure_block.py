#!/usr/bin/env python3
"""Reads the measurement block (tag 71) of a LIFF 5 file on its own, with the standard library only.

usage: measure_block.py FILE
Prints one line per measure in stored order:
  "line number=N name=TEXT layer=L units=U length=F angle=F start=V,H end=V,H"
  "area number=N name=TEXT layer=L area=F perimeter=F bounds=T,L,B,R region=BYTES mean=M cog=V,H"
  "point number=N name=TEXT layer=L track=C where=V,H x=F y=F"
and a last line "counts L A P". Every count, length and region size is checked against the block, and the block
must be used up exactly.
"""
import struct
import sys


class Block:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, size):
        assert size >= 0 and self.at + size <= len(self.data), "past the end of the block"
        piece = self.data[self.at:self.at + size]
        self.at += size
        return piece

    def unpack(self, form):
        return struct.unpack(">" + form, self.take(struct.calcsize(">" + form)))

    def string(self):
        (length,) = self.unpack("I")
        text = self.take(length)
        assert self.take(1) == b"\0", "string without its zero"
        return text.decode("mac_roman")

    def region(self):
        (size,) = self.unpack("i")
        if size == -1:
            return None
        bytes_ = self.take(size)
        # The flattened region begins with its own size and bounds, big-endian.
        (own,) = struct.unpack_from(">H", bytes_, 0)
        assert own == size, "region size %d against %d" % (own, size)
        return struct.unpack_from(">4h", bytes_, 2), size

    def class_name(self):
        end = self.data.index(b"\0", self.at)
        return self.take(end - self.at + 1)[:-1].decode("ascii")


def common(block):
    (version,) = block.unpack("B")
    assert version == 2, "measure version %d" % version
    name = block.string()
    layer, number, units = block.unpack("hIh")
    return "number=%d name=%s layer=%d units=%d" % (number, name, layer, units)


def line(block):
    (version,) = block.unpack("B")
    assert version == 2, "line version %d" % version
    sv, sh, ev, eh, kind, length = block.unpack("4hhf")
    block.take(4 + 1 + 1 + 2)
    block.region()
    (angle,) = block.unpack("d")
    assert block.take(20) == bytes(20), "reserved words"
    return "line %s length=%g angle=%g start=%d,%d end=%d,%d" % (common(block), length, angle, sv, sh, ev, eh)


def area(block):
    (version,) = block.unpack("B")
    assert version == 3, "area version %d" % version
    top, left, bottom, right, shape = block.unpack("5h")
    area_, perimeter, factor, width, height = block.unpack("5f")
    block.take(4)
    block.unpack("12H")
    maximum, minimum, mean, mode, depth, sd = block.unpack("6H")
    region = block.region()
    block.unpack("I")
    cog_v, cog_h, x_scale, y_scale, flags = block.unpack("hhddI")
    assert block.take(32) == bytes(32), "reserved words"
    assert region is None or region[0] == (top, left, bottom, right), "region bounds"
    return "area %s area=%g perimeter=%g bounds=%d,%d,%d,%d region=%d mean=%d cog=%d,%d" % (
        common(block), area_, perimeter, top, left, bottom, right, region[1] if region else -1, mean, cog_v, cog_h)


def point(block):
    (version,) = block.unpack("B")
    assert version == 1, "point version %d" % version
    v, h, count, _, x, y = block.unpack("hhhhdd")
    return "point %s track=%d where=%d,%d x=%g y=%g" % (common(block), count, v, h, x, y)


def measures(data):
    block = Block(data)
    counts = []
    for class_name, reader in (("CLineMeasure", line), ("CROIMeasure", area), ("CPointMeasure", point)):
        (count,) = block.unpack("I")
        assert count <= 32000, "count %d" % count
        counts.append(count)
        for _ in range(count):
            found = block.class_name()
            assert found == class_name, "class %s where %s belongs" % (found, class_name)
            print(reader(block))
    assert block.at == len(data), "%d bytes after the measures" % (len(data) - block.at)
    print("counts %d %d %d" % tuple(counts))


def main():
    data = open(sys.argv[1], "rb").read()
    constant, magic, version, _, _, position = struct.unpack_from(">I4sihhI", data, 0)
    assert (constant, magic, version) == (0xFFFF, b"keld", 5), "not a LIFF 5 file"
    found = 0
    while position < len(data):
        tag, sub_id, following, owner, length = struct.unpack_from(">HHQ4sQ", data, position)
        assert position < following <= len(data), "the chain"
        if tag == 71:
            assert sub_id == 0 and owner == b"aMSR", "block 71 of %r sub-id %d" % (owner, sub_id)
            measures(data[position + 24:position + 24 + length])
            found += 1
        position = following
    assert found == 1, "%d measurement blocks" % found


if __name__ == "__main__":
    main()
