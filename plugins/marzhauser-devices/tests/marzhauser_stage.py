#!/usr/bin/env python3
"""A Märzhäuser stage controller on a pseudo-terminal: for the tests, and by hand as an emulator for the program.

Usage: marzhauser_stage.py [--quiet] [--seconds N]

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give
"Märzhäuser XY Stage" that port on the serial page of the preferences (9600 baud, 8 data bits, no parity, 1 stop bit).

Commands are lines ending in CR with their arguments first ("1000 2000 m"); the byte 3 alone halts. Each is
reported as "rx <line>"; "st", "ge", "p" and "identify" are answered with a line ending in CR LF, the others not at
all. The stage has 150 x 100 mm of travel in micrometres and moves at once; "cal" runs it to the lower ends, "rm"
to the upper ones. The joystick's state after each "j" is reported as "joystick on" or "joystick off". Commands it
does not know are reported as "bad <line>". The tests cue it as tests/support/serial_peer.py describes; its own
settings (cue "set"):
  moving N      "st" answers 1 (moving) to the next N queries
  status N      "st" answers N (another bit than 0 means an error) to every query
  error N       "ge" answers N once
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer  # noqa: E402

TRAVEL = (150000, 100000)
SIMPLE = ("0 mode", "2 setdim", "1 1 setunit", "1 2 setunit", "stopspeed")


class Controller:
    def __init__(self, quiet):
        self.peer = LinePeer(self.answer, quiet=quiet, split=self.split)
        self.physical = [50000, 40000]
        self.origin = [0, 0]
        self.joystick = True

    @staticmethod
    def split(pending):
        if pending[:1] == b"\x03":
            return pending[:1], pending[1:]
        if b"\r" not in pending:
            return None
        line, rest = pending.split(b"\r", 1)
        return line, rest

    def setting(self, name, default="0"):
        return self.peer.settings.get(name, default)

    def count_down(self, name):
        left = int(self.setting(name))
        if left > 0:
            self.peer.settings[name] = str(left - 1)
            return True
        return False

    def move_to(self, x, y):
        self.physical = [max(0, min(TRAVEL[0], x + self.origin[0])), max(0, min(TRAVEL[1], y + self.origin[1]))]

    def position(self):
        return [self.physical[n] - self.origin[n] for n in (0, 1)]

    def answer(self, line):
        if line == b"\x03":
            return None
        words = line.decode("latin-1").split()
        if not words:
            raise KeyError(line)
        command, args = words[-1], words[:-1]
        if command == "st":
            if self.count_down("moving"):
                return b"1\r\n"
            return self.setting("status").encode() + b"\r\n"
        if command == "ge":
            error = self.peer.settings.pop("error", "0")
            return error.encode() + b"\r\n"
        if command == "p":
            x, y = self.position()
            return ("%d.0 %d.0\r\n" % (x, y)).encode()
        if command == "identify":
            return b"Corvus 2.0 SMC\r\n"
        if command == "j":
            self.joystick = args == ["1"]
            self.peer.report("joystick " + ("on" if self.joystick else "off"))
        elif command == "m":
            self.move_to(int(args[0]), int(args[1]))
        elif command == "rmove":
            x, y = self.position()
            self.move_to(x + int(args[0]), y + int(args[1]))
        elif command == "setpos":
            self.origin = [self.physical[0] - int(args[0]), self.physical[1] - int(args[1])]
        elif command == "cal":
            self.physical = [0, 0]
        elif command == "rm":
            self.physical = list(TRAVEL)
        elif command == "speed":
            float(args[0])
        elif " ".join(words) not in SIMPLE:
            raise KeyError(line)
        return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float)
    options = parser.parse_args()
    Controller(options.quiet).peer.run(options.seconds)


if __name__ == "__main__":
    main()
