#!/usr/bin/env python3
"""An ASI stage controller (XY stage and Z focus) on a pseudo-terminal: for the tests, and by hand as an emulator
for the program.

Usage: asi_controller.py [--quiet] [--seconds N]

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give "ASI
Controller" that port on the serial page of the preferences (9600 baud, 8 data bits, no parity, 1 stop bit).

Each command is a line ending in CR, preceded by the escape 255 "A" that the Ludl text command set begins with;
it is reported as "rx <line>" and answered ":A" with its values and CR LF, "STATUS" by "N" (or "B" while a motor
moves) and CR LF. It knows STATUS, VERSION, WHO, WHERE, MOVE, MOVREL, HERE, SPIN, HALT and RDSBYTE, spelled as the
controller's command list spells them; other lines are reported as "bad <line>" and get no answer. Moves go at
once within the travel; a spin runs the axis to the end of its travel in its direction. The tests cue it as
tests/support/serial_peer.py describes; its own settings (cue "set"):
  moving N        the motors report moving to the next N STATUS queries
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer, escape  # noqa: E402

ESCAPE = bytes([255, ord("A")])
TRAVEL = {"X": (0, 200000), "Y": (0, 150000), "Z": (-1000000, 1000000)}


class Controller:
    def __init__(self, quiet):
        self.peer = LinePeer(self.answer, quiet=quiet, show=self.show)
        self.physical = {"X": 50000, "Y": 40000, "Z": 0}
        self.origin = {"X": 0, "Y": 0, "Z": 0}

    @staticmethod
    def show(line):
        return escape(line[len(ESCAPE):] if line.startswith(ESCAPE) else line)

    def count_down(self, name):
        left = int(self.peer.settings.get(name, "0"))
        if left > 0:
            self.peer.settings[name] = str(left - 1)
            return True
        return False

    def position(self, axis):
        return self.physical[axis] - self.origin[axis]

    def move_to(self, axis, target):
        low, high = TRAVEL[axis]
        self.physical[axis] = max(low, min(high, target + self.origin[axis]))

    @staticmethod
    def fields(text):
        return {axis: int(value) for axis, value in re.findall(r"([XYZ])=(-?\d+)", text)}

    def answer(self, line):
        text = line[len(ESCAPE):] if line.startswith(ESCAPE) else line
        reply = self.command(text.decode("latin-1"))
        return (reply + "\r\n").encode("latin-1")

    def command(self, line):
        word, _, rest = line.partition(" ")
        if line == "STATUS":
            return "B" if self.count_down("moving") else "N"
        if line == "VERSION":
            return ":A Version: USB-9.2n "
        if line == "WHO":
            return ":A ASI-MS2000 "
        if word == "WHERE" and rest:
            return ":A " + " ".join(str(self.position(axis)) for axis in rest.split()) + " "
        if word == "RDSBYTE" and rest in ("X", "Y", "Z"):
            return ":A 10"
        if word == "MOVE":
            for axis, value in self.fields(rest).items():
                self.move_to(axis, value)
        elif word == "MOVREL":
            for axis, value in self.fields(rest).items():
                self.move_to(axis, self.position(axis) + value)
        elif word == "HERE":
            for axis, value in self.fields(rest).items():
                self.origin[axis] = self.physical[axis] - value
        elif word == "SPIN":
            for axis, value in self.fields(rest).items():
                if value:
                    self.physical[axis] = TRAVEL[axis][1 if value > 0 else 0]
        elif line != "HALT":
            raise KeyError(line)
        return ":A"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float)
    options = parser.parse_args()
    Controller(options.quiet).peer.run(options.seconds)


if __name__ == "__main__":
    main()
