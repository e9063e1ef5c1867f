#!/usr/bin/env python3
"""The serial server's port assignment record ('serl'), coded with struct from outside the program.

Usage: serl_record.py decode <preference file> <id>
           prints "show <flag> count <n>", then per entry: signature index name baud parity stop data handshake port
       serl_record.py encode <output file> <show flag> (<signature> <index> <name> <baud> <parity> <stop> <data>
           <handshake> <port>)...
           writes the record's bytes
"""
import os
import struct
import sys

sys.path.insert(0, os.environ.get("QUORVEX_TEST_SUPPORT", ""))
from pref_record import find_resource, resource_fork  # noqa: E402


def take_string(record, at):
    end = record.index(b"\0", at)
    return record[at:end].decode("mac_roman"), end + 1


def decode(path, res_id):
    record = find_resource(resource_fork(path), b"serl", res_id)
    if record is None:
        print("missing")
        return
    show, count = struct.unpack_from(">BI", record, 0)
    print("show %d count %d" % (show, count))
    at = 5
    for _ in range(count):
        signature, index = struct.unpack_from(">4si", record, at)
        name, at = take_string(record, at + 8)
        settings = struct.unpack_from(">5i20x", record, at)
        port, at = take_string(record, at + 40)
        at += 16
        print(signature.decode("mac_roman"), index, name, *settings, port if port else "-")
    if at != len(record):
        print("trailing %d" % (len(record) - at))


def encode(path, show, fields):
    data = struct.pack(">BI", show, len(fields) // 9)
    for at in range(0, len(fields), 9):
        signature, index, name, baud, parity, stop, bits, handshake, port = fields[at:at + 9]
        data += struct.pack(">4si", signature.encode("mac_roman"), int(index)) + name.encode("mac_roman") + b"\0"
        data += struct.pack(">5i20x", int(baud), int(parity), int(stop), int(bits), int(handshake))
        data += (b"" if port == "-" else port.encode("mac_roman")) + b"\0" + bytes(16)
    with open(path, "wb") as out:
        out.write(data)


if sys.argv[1] == "decode":
    decode(sys.argv[2], int(sys.argv[3]))
else:
    encode(sys.argv[2], int(sys.argv[3]), sys.argv[4:])
