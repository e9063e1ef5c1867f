#!/usr/bin/env python3
"""An AxioImager stand on a pseudo-terminal, speaking CAN29 frames: for the tests, and by hand as an emulator.

Usage: axioimager_stand.py [--a1] [--lamp-units R] [--lacks D,...] [--quiet] [--seconds N]
  --a1       the stand is an A1, which answers at address 0x1B (a Z1 answers at 0x19)
  --lamp-units R  the lamp's range is R raw units for 10 V (320 when not given)
  --lacks    the stand lacks the parts of these device numbers (1 reflector turret, 2 nosepiece, 4 and 10 the virtual
             filter wheels, 15 focus, 20 light path, 29 and 30 the shutters, 34 condenser, 41 lamp)
  --quiet    reports nothing of what it receives

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give
"Zeiss AxioImager" that port on the serial page of the preferences (57600 baud, 8N1, no handshake).

Every frame received is checked against the framing as this script knows it (DLE STX, the two addresses, then the
length, class, command, 0x99, sub-command, device and data, every byte after the addresses stuffed, DLE ETX) and
reported as "rx <hex bytes>", or "bad <hex bytes>" when it is not a frame. Frames to another address get no answer.
The tests cue it as tests/support/serial_peer.py describes; its own settings (cue "set"):
  events N    the next N answers follow an event frame (class 7), as the stand sends while a part moves
  focus N     the focus stands at N hundredths of its unit
  position-D N  the part of device number D stands at position N
"""
import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer  # noqa: E402

DLE, STX, ETX, CR = 0x10, 0x02, 0x03, 0x0D
OURS = 0x11
EVENT = 7


def hex_bytes(data):
    return " ".join("%02X" % byte for byte in data)


def stuff(body):
    out = bytearray()
    for byte in body:
        if byte in (DLE, CR):
            out.append(DLE)
        out.append(byte)
    return bytes(out)


def unstuff(stuffed):
    """The bytes of a stuffed field; ValueError for a DLE before anything but DLE or CR, or an unstuffed CR."""
    out = bytearray()
    at = 0
    while at < len(stuffed):
        byte = stuffed[at]
        if byte == DLE:
            if at + 1 >= len(stuffed) or stuffed[at + 1] not in (DLE, CR):
                raise ValueError("stray DLE")
            out.append(stuffed[at + 1])
            at += 2
            continue
        if byte == CR:
            raise ValueError("unstuffed CR")
        out.append(byte)
        at += 1
    return bytes(out)


def frame(to, sender, body):
    """A whole frame: the body is length, class, command, 0x99, sub-command, then device and data if any."""
    return bytes([DLE, STX, to, sender]) + stuff(body) + bytes([DLE, ETX])


def body_of(cls, command, sub, data=b"", device=None):
    rest = bytes([cls, command, 0x99, sub]) + (bytes([device]) if device is not None else b"") + data
    return bytes([len(rest) - 2]) + rest


def split_frame(pending):
    """The first whole frame of the bytes and what follows it; what comes before its DLE STX is dropped."""
    start = pending.find(bytes([DLE, STX]))
    if start < 0:
        return None
    at = start + 4
    while at + 1 < len(pending):
        if pending[at] == DLE:
            if pending[at + 1] == ETX:
                return pending[start:at + 2], pending[at + 2:]
            at += 2
            continue
        at += 1
    return None


def parse(data):
    """(to, class, command, sub-command, device or None, data) of a frame the program sent; ValueError if bad."""
    if len(data) < 6 or data[:2] != bytes([DLE, STX]) or data[-2:] != bytes([DLE, ETX]) or data[3] != OURS:
        raise ValueError("not a frame")
    body = unstuff(data[4:-2])
    if len(body) < 5 or body[0] != len(body) - 3 or body[3] != 0x99:
        raise ValueError("bad length or marker")
    device = body[5] if len(body) > 5 else None
    return data[2], body[1], body[2], body[4], device, body[6:]


class Stand:
    def __init__(self, options):
        self.address = 0x1B if options.a1 else 0x19
        self.name = b"AxioImager.A1" if options.a1 else b"AxioImager.Z1"
        self.peer = LinePeer(self.answer, quiet=options.quiet, split=split_frame, show=hex_bytes)
        self.positions = {1: 1, 2: 1, 4: 1, 10: 1, 20: 1, 29: 1, 30: 1, 34: 1}
        self.counts = {1: 5, 2: 6, 4: 8, 10: 8, 20: 3, 29: 2, 30: 2, 34: 7}
        self.focus = 0
        self.lamp = 96
        self.lamp_units = options.lamp_units
        self.lacks = {int(device) for device in options.lacks.split(",") if device}

    def setting(self, name):
        return int(self.peer.settings.get(name, "0"))

    def reply(self, cls, command, sub, data=b"", device=None):
        out = frame(OURS, self.address, body_of(cls, command, sub, data, device))
        if self.setting("events") > 0:
            self.peer.settings["events"] = str(self.setting("events") - 1)
            out = frame(OURS, self.address, body_of(EVENT, 0xA1, 1, b"\x00\x02", 2)) + out
        return out

    def answer(self, data):
        to, cls, command, sub, device, payload = parse(data)
        if to != self.address:
            return None
        if command == 2:
            texts = {9: self.name, 7: b"V1.0.2", 8: b"33120001234567"}
            return self.reply(cls, command, sub, texts[sub])
        if command == 0xA0 and sub == 0xFE:
            fitted = (device in self.positions or device in (15, 41)) and device not in self.lacks
            return self.reply(cls, command, sub, b"\x03" if fitted else b"\x00", device)
        if command == 0xA1:
            return self.position(cls, sub, device, payload)
        if "focus" in self.peer.settings:
            self.focus = int(self.peer.settings.pop("focus"))
        if command == 0xA2:
            return self.lamp_answer(cls, sub, device, payload)
        if command == 0xA3 and sub == 3:
            return self.reply(cls, command, sub, b"", device) if cls == 0x19 else None
        if command == 0xA3 and sub == 1:
            if cls == 0x18:
                return self.reply(cls, command, sub, struct.pack(">i", self.focus), device)
            self.focus = struct.unpack(">i", payload[1:5])[0]
            return self.reply(cls, command, sub, b"", device) if cls == 0x19 else None
        raise KeyError(command)

    def lamp_answer(self, cls, sub, device, payload):
        if sub == 8:
            units = [frame(OURS, self.address, body_of(8, 0xA2, 8, name + b"\x00", device)) for name in (b"Raw", b"Volt")]
            return b"".join(units) + frame(OURS, self.address, body_of(9, 0xA2, 8, b"", device))
        if sub == 9:
            data = struct.pack(">h", self.lamp_units) + struct.pack(">f", 10.0)
            return frame(OURS, self.address, body_of(8, 0xA2, 9, data, device)) + frame(
                OURS, self.address, body_of(9, 0xA2, 9, data, device))
        if cls == 0x18:
            return self.reply(cls, 0xA2, sub, struct.pack(">h", self.lamp), device)
        self.lamp = struct.unpack(">h", payload[:2])[0]
        return self.reply(cls, 0xA2, sub, b"", device) if cls == 0x19 else None

    def position(self, cls, sub, device, payload):
        moved = self.peer.settings.pop("position-%d" % device, None)
        if moved is not None:
            self.positions[device] = int(moved)
        if sub == 5:
            return self.reply(cls, 0xA1, sub, struct.pack(">h", self.counts[device]), device)
        if cls == 0x18:
            return self.reply(cls, 0xA1, sub, struct.pack(">h", self.positions[device]), device)
        self.positions[device] = struct.unpack(">h", payload[:2])[0]
        return self.reply(cls, 0xA1, sub, b"", device) if cls == 0x19 else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--a1", action="store_true")
    parser.add_argument("--lacks", default="")
    parser.add_argument("--lamp-units", type=int, default=320)
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float, default=None)
    options = parser.parse_args()
    Stand(options).peer.run(options.seconds)


main()
