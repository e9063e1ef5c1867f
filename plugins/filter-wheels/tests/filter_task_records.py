#!/usr/bin/env python3
"""The filter-wheel manager's task records, read and written with struct from outside the program.

Usage: filter_task_records.py module <file>
           the 52-byte record of the manager's own tasks: prints "<magic> <version> <reserved> <id> <kind>
           zeros <count of non-zero bytes in the last 36>"
       filter_task_records.py settings <file>
           the settings of the tasks that read a device: prints "<id> <kind> <name> trailing <bytes after the
           four zero words> nonzero <non-zero bytes among them>"
       filter_task_records.py write-settings <file> <id> <kind> <name>
           writes such settings
"""
import struct
import sys


def code(value):
    return value.decode("mac_roman") if isinstance(value, bytes) else value


def module(path):
    data = open(path, "rb").read()
    if len(data) != 52:
        print("size %d" % len(data))
        return
    magic, version, reserved, device, kind = struct.unpack_from(">4sHHI4s", data, 0)
    rest = data[16:]
    print(code(magic), version, reserved, device, code(kind) if kind != bytes(4) else "0",
          "zeros", sum(1 for b in rest if b))


def settings(path):
    data = open(path, "rb").read()
    device, kind, length = struct.unpack_from(">I4sB", data, 0)
    name = data[9:9 + length].decode("mac_roman")
    words = struct.unpack_from(">4I", data, 9 + length)
    trailing = len(data) - (9 + length + 16)
    print(device, code(kind), name, "trailing", trailing, "nonzero", sum(1 for w in words if w))


def write_settings(path, device, kind, name):
    encoded = name.encode("mac_roman")
    data = struct.pack(">I4sB", int(device), kind.encode("mac_roman"), len(encoded)) + encoded + bytes(16)
    open(path, "wb").write(data)


if sys.argv[1] == "module":
    module(sys.argv[2])
elif sys.argv[1] == "settings":
    settings(sys.argv[2])
else:
    write_settings(*sys.argv[2:6])
