#!/usr/bin/env python3
"""Reads one resource from a file's AppleDouble companion, for checking preference files from outside.

Usage: pref_record.py <file> (<type> <id> <struct format>)...
Prints each record's fields unpacked big-endian with its struct format on one line, or "missing"; a format that
starts with a byte order ("<", ">", "=") is unpacked in that order instead.
"""
import os
import struct
import sys


def resource_fork(path):
    folder, name = os.path.split(path)
    with open(os.path.join(folder, "._" + name), "rb") as companion:
        data = companion.read()
    magic, _version = struct.unpack_from(">II", data, 0)
    if magic != 0x00051607:
        raise SystemExit("not an AppleDouble file")
    (count,) = struct.unpack_from(">H", data, 24)
    for entry in range(count):
        kind, offset, length = struct.unpack_from(">III", data, 26 + 12 * entry)
        if kind == 2:
            return data[offset:offset + length]
    return b""


def find_resource(fork, wanted_type, wanted_id):
    data_offset, map_offset, _data_length, _map_length = struct.unpack_from(">IIII", fork, 0)
    type_list_offset, _name_list_offset = struct.unpack_from(">HH", fork, map_offset + 24)
    type_list = map_offset + type_list_offset
    (type_count,) = struct.unpack_from(">h", fork, type_list)
    for index in range(type_count + 1):
        kind, ref_count, ref_offset = struct.unpack_from(">4shH", fork, type_list + 2 + 8 * index)
        if kind != wanted_type:
            continue
        for ref in range(ref_count + 1):
            res_id, _name, attrs_and_offset = struct.unpack_from(">hHI", fork, type_list + ref_offset + 12 * ref)
            if res_id == wanted_id:
                at = data_offset + (attrs_and_offset & 0xFFFFFF)
                (length,) = struct.unpack_from(">I", fork, at)
                return fork[at + 4:at + 4 + length]
    return None


def main():
    fork = resource_fork(sys.argv[1])
    words = sys.argv[2:]
    for at in range(0, len(words) - 2, 3):
        kind, res_id, layout = words[at].encode("mac_roman"), int(words[at + 1]), words[at + 2]
        record = find_resource(fork, kind, res_id)
        if record is None:
            print("missing")
        else:
            print(" ".join(str(field) for field in struct.unpack(layout if layout[:1] in "<>=" else ">" + layout, record)))


if __name__ == "__main__":
    main()
