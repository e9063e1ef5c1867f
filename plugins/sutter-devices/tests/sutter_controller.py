#!/usr/bin/env python3
"""A Sutter Lambda 10 controller (two wheels, two shutters) or a DG-4 on a pseudo-terminal: for the tests, and by
hand as an emulator for the program.

Usage: sutter_controller.py [--dg4] [--echo exact|index|inverted|stray-one|stray-byte-one|silent-prefix] [--quiet]
                            [--seconds N]
  --dg4    a DG-4 filter selector instead of a Lambda 10
  --echo   how a Lambda 10 answers a command: its exact byte (the default), the position index alone for a wheel
           move (a Lambda 10-2), the opposite byte of the pair for a shutter (a shutter controller: 0xAC for 0xAA),
           or the exact byte followed by a stray "1" or a stray byte 1; each answer ends in CR. A DG-4 echoes the
           prefix 0xEE at once, as the controller does, unless silent-prefix is given
  --quiet  reports nothing of what it receives

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give "Sutter
Lambda 10" (or "Sutter DG-4") that port on the serial page of the preferences (9600 baud, 8 data bits, no parity,
1 stop bit).

Every byte is a command: a Lambda 10 takes 0xEE as a prefix without answering it, a wheel move (bit 7 the wheel, bits
6-4 the speed, bits 3-0 the position - 1) and the shutter bytes 0xAA/0xAC (A open/closed) and 0xBA/0xBC (B); a DG-4
takes 0xEE (echoed) and then a position index 0..15, answered by its echo and CR. Each byte is reported as "rx <hex>", and
after each command the state as "state ..."; a byte it does not take is reported as "bad <hex>" and not answered.
The tests cue it as tests/support/serial_peer.py describes (a cue's prefix is the byte, such as "on \\xA2 silent").
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer  # noqa: E402

PREFIX = 0xEE
SHUTTERS = {0xAA: ("A", True), 0xAC: ("A", False), 0xBA: ("B", True), 0xBC: ("B", False)}


class Lambda10:
    def __init__(self, echo):
        self.echo = echo
        self.wheels = {"A": [1, 2], "B": [1, 2]}
        self.shutters = {"A": False, "B": False}

    def answer(self, byte):
        if byte == PREFIX:
            return None
        if byte in SHUTTERS:
            letter, state = SHUTTERS[byte]
            self.shutters[letter] = state
            reply = byte ^ 0x06 if self.echo == "inverted" else byte
        elif byte & 0x0F <= 9:
            wheel = "B" if byte & 0x80 else "A"
            self.wheels[wheel] = [(byte & 0x0F) + 1, (byte >> 4) & 7]
            reply = byte & 0x0F if self.echo == "index" else byte
        else:
            raise KeyError(byte)
        stray = {"stray-one": b"1", "stray-byte-one": b"\x01"}.get(self.echo, b"")
        return bytes([reply]) + stray + b"\r"

    def state(self):
        return "state A=%d/%d B=%d/%d shutters A=%s B=%s" % (
            self.wheels["A"][0], self.wheels["A"][1], self.wheels["B"][0], self.wheels["B"][1],
            "o" if self.shutters["A"] else "c", "o" if self.shutters["B"] else "c")


class DG4:
    def __init__(self, echo):
        self.position = 1
        self.prefixed = False
        self.echoes_prefix = echo != "silent-prefix"

    def answer(self, byte):
        if byte == PREFIX:
            self.prefixed = True
            return bytes([PREFIX]) if self.echoes_prefix else None
        if not self.prefixed or byte > 15:
            raise KeyError(byte)
        self.prefixed = False
        self.position = byte + 1
        return bytes([byte, 13])

    def state(self):
        return "state DG4=%d" % self.position


class Controller:
    def __init__(self, device, quiet):
        self.device = device
        self.peer = LinePeer(self.answer, quiet=quiet, split=self.split, show=lambda frame: "%02X" % frame[0])

    @staticmethod
    def split(pending):
        """Every byte is a frame of its own."""
        if not pending:
            return None
        return pending[:1], pending[1:]

    def answer(self, frame):
        reply = self.device.answer(frame[0])
        if frame[0] != PREFIX:
            self.peer.report(self.device.state())
        return reply


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dg4", action="store_true")
    parser.add_argument("--echo", choices=("exact", "index", "inverted", "stray-one", "stray-byte-one", "silent-prefix"), default="exact")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float)
    options = parser.parse_args()
    device = DG4(options.echo) if options.dg4 else Lambda10(options.echo)
    Controller(device, options.quiet).peer.run(options.seconds)


if __name__ == "__main__":
    main()
