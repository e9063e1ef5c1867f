#!/usr/bin/env python3
"""Writes the test firmware image of the Zephra 2 box: the record table the controller's interface library loads
(28-byte records in the machine's byte order: length, load address, type, 16 data bytes), 240 data records of
2,922 bytes in all at addresses 0x0000 to 0x0B69, then the end record. Its bytes are a fixed pattern, not a
program: a real unprogrammed controller needs the maker's image in its place.

Usage: make_test_image.py <output>
"""
import struct
import sys

RECORDS = 240
TOTAL = 2922


def records():
    address = 0
    for index in range(RECORDS):
        # 42 records of 13 bytes, the rest of 12: 2,922 bytes.
        length = 13 if index < TOTAL - 12 * RECORDS else 12
        data = bytes((address + n) * 7 % 251 for n in range(length))
        yield struct.pack("<III", length, address, 0) + data.ljust(16, b"\0")
        address += length
    yield struct.pack("<III", 0, 0, 1) + bytes(16)


def main():
    with open(sys.argv[1], "wb") as out:
        for record in records():
            out.write(record)


main()
