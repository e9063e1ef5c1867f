#!/usr/bin/env python3
"""The reference for the stage point sorting benchmark: Python's sorted on the same keys.

Usage: stage_sort_reference.py <points file> <count>
The file holds count records of a little-endian float64 x in micrometres followed by a 32-byte name (one length
byte, then the characters, Mac Roman). Prints the median seconds of sorted() over the records by name and by x.
"""
import statistics
import struct
import sys
import time


def read(path, count):
    with open(path, "rb") as file:
        data = file.read()
    records = []
    for at in range(0, 40 * count, 40):
        (x,) = struct.unpack_from("<d", data, at)
        length = data[at + 8]
        records.append((data[at + 9:at + 9 + length].decode("mac_roman").casefold(), x))
    return records


def median_seconds(records, key, runs=7):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        sorted(records, key=key)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    records = read(sys.argv[1], int(sys.argv[2]))
    print(median_seconds(records, lambda r: r[0]), median_seconds(records, lambda r: r[1]))


if __name__ == "__main__":
    main()
