#!/usr/bin/env python3
"""A Ludl controller on a pseudo-terminal: for the tests, and by hand as an emulator for the program.

Usage: ludl_controller.py [--cards N,...] [--model M] [--card-date YYYY-MM-DD] [--positions N] [--emotd]
                          [--line 8O1|8N2] [--quiet] [--seconds N]
  --cards      the filter-wheel/shutter cards fitted (addresses 1..5; 1 when not given, none for "")
  --model      what "VER" answers the controller to be (MAC5000 when not given)
  --card-date  the firmware date of the cards (2004-01-15 when not given)
  --positions  the positions of each wheel, as the cards report them on newer firmware (6 when not given)
  --emotd      the stage's axes answer their version frame with "EMOTD"
  --line       the line settings the controller talks with: 8O1 or 8N2 (8 data bits, odd parity, 1 stop bit, or no
               parity and 2 stop bits); it takes nothing sent otherwise (any setting when not given)
  --quiet      reports nothing of what it receives

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give
"Ludl" that port on the serial page of the preferences (9600 baud, 8 data bits, odd parity, 1 stop bit).

The controller switches between its command sets on 255 "A" (text: a line ending in CR, answered ":A ..." or
":N <error>" and CR LF) and 255 "B" (binary: address, command, bytes, ":"; a fixed number of bytes answer it).
Each command is reported with its escape as "rx text <line>" or "rx bin <decimal bytes>"; a binary frame sent
again without its escape as "rx bin+ <bytes>". Commands it does not know are reported as "bad ..." and get
no answer. The axes X, Y and B (focus) move at once within their travel, the wheels and shutters follow their
commands. The tests cue it as tests/support/serial_peer.py describes; its own settings (cue "set"):
  moving N        the axes report moving to the next N motion queries (RDSTAT X/Y/B and STATUS)
  wheel-busy N    the cards report busy to the next N status frames
  card-status N   the next card status query answers N
"""
import argparse
import os
import re
import sys
import termios

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer, escape  # noqa: E402

ESCAPE = 255
TEXT, BINARY = ord("A"), ord("B")
CODES_M = [ord(c) for c in "123456"] + [7, 8, 9, 10]
CODES_A = [ord(c) for c in "!@#$%^"] + [14, 15, 16, 17]
# The stage's travel in its units, and the focus drive's in steps.
TRAVEL = {"X": (0, 200000), "Y": (0, 150000), "B": (-2000000, 2000000)}


class Controller:
    def __init__(self, options):
        self.cards = {int(card) for card in options.cards.split(",") if card}
        self.model = options.model
        year, month, day = (int(part) for part in options.card_date.split("-"))
        self.card_date = (month, day, year % 100)
        self.positions = options.positions
        self.emotd = options.emotd
        self.line = options.line
        self.peer = LinePeer(self.answer, quiet=options.quiet, split=self.split, show=self.show)
        self.mode = TEXT
        self.physical = {"X": 50000, "Y": 40000, "B": 0}
        self.origin = {"X": 0, "Y": 0, "B": 0}
        self.wheels = {(card, wheel): 1 for card in self.cards for wheel in "MA"}
        self.shutters = {(card, shutter): False for card in self.cards for shutter in (1, 2, 3)}
        self.version_turn = {}

    def setting(self, name):
        return int(self.peer.settings.get(name, "0"))

    def count_down(self, name):
        left = self.setting(name)
        if left > 0:
            self.peer.settings[name] = str(left - 1)
            return True
        return False

    # Framing ------------------------------------------------------------------------------------------------
    def split(self, pending):
        if pending[:1] == bytes([ESCAPE]):
            if len(pending) < 2:
                return None
            mode = pending[1]
            body = self.body_end(pending, 2, mode)
            if body is None:
                return None
            self.mode = mode
            return pending[:body], pending[body:]
        body = self.body_end(pending, 0, self.mode)
        if body is None:
            return None
        return pending[:body], pending[body:]

    @staticmethod
    def body_end(pending, start, mode):
        end = pending.find(b"\r" if mode == TEXT else b":", start + (0 if mode == TEXT else 1))
        return None if end < 0 else end + 1

    @staticmethod
    def show(frame):
        if frame[:2] == bytes([ESCAPE, TEXT]):
            return "text " + escape(frame[2:-1])
        if frame[:2] == bytes([ESCAPE, BINARY]):
            return "bin " + " ".join(str(byte) for byte in frame[2:])
        if frame[-1:] == b":":
            return "bin+ " + " ".join(str(byte) for byte in frame)
        return "raw " + escape(frame)

    def understands(self):
        """Whether the program's end of the line has the controller's settings: an 8N2 controller makes nothing of
        bytes sent with one stop bit and odd parity. (A pseudo-terminal keeps no parity-enable flag, but it keeps the
        stop bits and the odd-parity flag.)"""
        if self.line == "any":
            return True
        cflag = termios.tcgetattr(self.peer.terminal)[2]
        settings = "8%s%d" % ("O" if cflag & termios.PARODD else "N", 2 if cflag & termios.CSTOPB else 1)
        return settings == self.line

    def answer(self, frame):
        if not self.understands():
            return None
        if frame[:1] == bytes([ESCAPE]):
            frame = frame[2:]
        if self.mode == BINARY:
            return self.binary(frame)
        reply = self.text(frame[:-1].decode("latin-1"))
        if isinstance(reply, bytes):
            return reply
        return (":A " + reply + "\r\n").encode("latin-1")

    # Text commands ------------------------------------------------------------------------------------------
    def position(self, axis):
        return self.physical[axis] - self.origin[axis]

    def move_to(self, axis, target):
        low, high = TRAVEL[axis]
        self.physical[axis] = max(low, min(high, target + self.origin[axis]))

    @staticmethod
    def fields(text):
        """The axis=value pairs of a command."""
        return {axis: int(value) for axis, value in re.findall(r"([XYB])=(-?\d+)", text)}

    def text(self, line):
        word, _, rest = line.partition(" ")
        if line == "STATUS":
            return b"B" if self.count_down("moving") else b"N"
        if line == "VER":
            return (":A Version:  %s 1.20 \r\n:A \r\n" % self.model).encode("latin-1")
        if word == "WHERE":
            return " ".join(str(self.position(axis)) for axis in rest.split())
        if word == "RDSTAT":
            return self.status(rest)
        if word in ("MOVE", "VMOVE"):
            for axis, value in self.fields(rest).items():
                self.move_to(axis, value)
            return ""
        if word == "MOVREL":
            for axis, value in self.fields(rest).items():
                self.move_to(axis, self.position(axis) + value)
            return ""
        if word == "HERE":
            for axis, value in self.fields(rest).items():
                self.origin[axis] = self.physical[axis] - value
            return ""
        if word in ("OPEN", "CLOSE"):
            card, shutter = int(rest.split()[0][1:]), int(rest.split()[1])
            if (card, shutter) not in self.shutters:
                return b":N -3\r\n"
            self.shutters[(card, shutter)] = word == "OPEN"
            return ""
        if word in ("SPEED", "SPIN", "SERVO", "HALT") or line == "HALT" or line.startswith("WRITE X97="):
            return ""
        raise KeyError(line)

    def status(self, what):
        if what in ("X", "Y", "B"):
            return "1" if self.count_down("moving") else "0"
        if what.startswith("S"):
            card = int(what[1:])
            if card not in self.cards:
                return b":N -3\r\n"
            cued = self.peer.settings.pop("card-status", None)
            if cued is not None:
                return cued
            bits = sum(1 << (shutter + 1) for shutter in (1, 2, 3) if self.shutters[(card, shutter)])
            return str(bits)
        raise KeyError(what)

    # Binary frames ------------------------------------------------------------------------------------------
    def binary(self, frame):
        address, command = frame[0], frame[1]
        if command == ord("i"):
            return self.version(address)
        card = address - 16
        if card not in self.cards:
            return None
        if command == ord("?"):
            return b"B" if self.count_down("wheel-busy") else b"N"
        if command in (ord("a"), ord("b")):
            return bytes([self.wheels[(card, "M" if command == ord("a") else "A")]])
        if command == 205:
            reply = bytearray(40)
            reply[26] = self.positions
            return bytes(reply)
        for wheel, codes in (("M", CODES_M), ("A", CODES_A)):
            if command in codes:
                self.wheels[(card, wheel)] = codes.index(command) + 1
                return None
        raise KeyError(frame)

    def version(self, address):
        second = self.version_turn.get(address, False)
        self.version_turn[address] = not second
        if not second:
            name = b"EMOTD" if self.emotd and address in (1, 2) else b"MOTOR"
            return name + b":"
        month, day, year = self.card_date if address > 16 else (3, 14, 2)
        return bytes([ord("0"), month, day, year, 42, ord(":")])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cards", default="1")
    parser.add_argument("--model", default="MAC5000")
    parser.add_argument("--card-date", default="2004-01-15")
    parser.add_argument("--positions", type=int, default=6)
    parser.add_argument("--emotd", action="store_true")
    parser.add_argument("--line", choices=("any", "8O1", "8N2"), default="any")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float, default=None)
    options = parser.parse_args()
    Controller(options).peer.run(options.seconds)


main()
