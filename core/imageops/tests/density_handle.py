#!/usr/bin/env python3
"""Reads a density calibration handle (step count, then "DCSt" step records, all big-endian) from a file and
prints one line per step: degree, offset, formula flag, minX maxX minY maxY xInterval, ratio flag, the points
as x:y, and the notes, units and formula in brackets."""
import struct
import sys


def text(data, at):
    (length,) = struct.unpack_from(">I", data, at)
    at += 4
    value = data[at:at + length].decode("mac_roman")
    if data[at + length] != 0:
        raise ValueError("text without its zero byte")
    return value, at + length + 1


def main():
    data = open(sys.argv[1], "rb").read()
    (count,) = struct.unpack_from(">i", data, 0)
    at = 4
    for _ in range(count):
        if data[at:at + 4] != b"DCSt":
            raise ValueError("not a step record")
        degree, offset, formula = struct.unpack_from(">idB", data, at + 4)
        ranges = struct.unpack_from(">5d", data, at + 17)
        ratio, n = struct.unpack_from(">Bi", data, at + 57)
        at += 62
        points = [struct.unpack_from(">2d", data, at + 16 * i) for i in range(n)]
        at += 16 * n
        notes, at = text(data, at)
        units, at = text(data, at)
        function, at = text(data, at)
        print(degree, repr(offset), formula, " ".join(repr(v) for v in ranges), ratio,
              " ".join("%r:%r" % p for p in points), "[%s] [%s] [%s]" % (notes, units, function))
    if at != len(data):
        raise ValueError("bytes after the last step")


main()
