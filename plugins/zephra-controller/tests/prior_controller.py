#!/usr/bin/env python3
"""A Prior motion controller on a pseudo-terminal: for the tests, and by hand as an emulator for the program.

Usage: prior_controller.py [--rate N] [--stage NAME] [--steps-key KEY] [--steps N] [--size-x TEXT] [--size-y TEXT]
                           [--wheels 1,2] [--positions N] [--shutters A,B,C] [--encoder N] [--quiet] [--seconds N]
  --rate       the rate the controller listens at when switched on (9600 when not given)
  --stage      the stage it reports ("H112" when not given; NONE: no stage)
  --steps-key  the key of the stage's resolution ("STEPS/MM" when not given, or "MICROSTEPS/MICRON")
  --steps      the stage's resolution (25 when not given)
  --size-x, --size-y  the stage's travel as the controller writes it ("100 MM" and "75 MM" when not given)
  --wheels     the filter wheels fitted (1 when not given, none for "")
  --positions  the positions of each wheel (10 when not given)
  --shutters   the shutters fitted (A when not given, none for "")
  --encoder    what "ENCODER" answers (4 when not given: the focus has an encoder)
  --quiet      reports nothing of what it receives

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give
"Prior" that port on the serial page of the preferences (38400 baud, 8 data bits, no parity, 1 stop bit).

Commands are lines ending in CR; replies end in CR ("R" after a move, "0" after a setting, "E,<n>" for an
error); the information queries (STAGE, FILTER,w, SHUTTER,L, date) answer several lines of "key = value"
ended by CR LF. A line that reaches the controller at another rate than its own is reported as "noise <line>"
and not answered; "baud 38400" at its rate switches it to 38400 and is reported as "baud at <rate>". Each line
is reported as "rx <line>"; lines it does not know as "bad <line>". The tests cue it as tests/support/serial_peer.py
describes; its own settings (cue "set"):
  moving N      the next N status queries ("#") answer 5 (the stage and the focus are moving)
  filter-moving N   the next N status queries answer 7 (a filter wheel is moving)
  busy N        the next N moves answer error 2 (busy)
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer  # noqa: E402

MOVED = b"R\r"
DONE = b"0\r"


class Controller:
    def __init__(self, options):
        self.rate = options.rate
        self.options = options
        self.wheels = {int(w): 1 for w in options.wheels.split(",") if w}
        self.shutters = {s: False for s in options.shutters.split(",") if s}
        self.z = 0
        # The stage's place within its travel, and the origin its positions are counted from.
        self.place = [100000, 100000]
        self.origin = [0, 0]
        self.peer = LinePeer(self.answer, quiet=options.quiet)

    def count_down(self, name):
        left = int(self.peer.settings.get(name, "0"))
        if left > 0:
            self.peer.settings[name] = str(left - 1)
            return True
        return False

    def answer(self, line):
        speed = self.peer.speed()
        text = line.decode("latin-1")
        if speed != self.rate:
            self.peer.report("noise %s at %d" % (text, speed))
            return None
        if text == "":
            return None
        if text == "baud 38400":
            self.peer.report("baud at %d" % speed)
            self.rate = 38400
            return DONE
        words = text.split(",")
        return self.command(words[0], words[1:])

    def info(self, pairs):
        return "".join("%s = %s\r\n" % pair for pair in pairs).encode("latin-1") + b"END\r\n"

    def status(self):
        if self.count_down("moving"):
            return b"5\r"
        if self.count_down("filter-moving"):
            return b"7\r"
        return b"0\r"

    def move_to(self, axis, place):
        """The stage stops at the ends of its travel."""
        size = (self.options.size_x, self.options.size_y)[axis].split()[0]
        travel = int(size) * self.options.steps * 1000 if size.isdigit() else 100000000
        self.place[axis] = max(0, min(travel, place))

    def command(self, head, args):
        o = self.options
        simple = {"comp 0": DONE, "J": DONE, "H": DONE, "I": MOVED, "BLZJ 0": DONE, "SERVO 4": DONE,
                  "SERVO 0": DONE, "serial": b"70123\r", "ENCODER": b"%d\r" % o.encoder}
        if head in simple and not args:
            return simple[head]
        if head == "#":
            return self.status()
        if head == "date":
            return b"PRIOR SCIENTIFIC INSTRUMENTS PROSCAN II\rVERSION 1.48 COMPILED MAR 10 2010\r"
        if head == "STAGE":
            if o.stage == "NONE":
                return self.info([("STAGE", "NONE")])
            return self.info([("STAGE", o.stage), ("TYPE", "2"), (o.steps_key, str(o.steps)), ("X", o.size_x),
                              ("Y", o.size_y), ("LIMITS", "4")])
        if head == "FILTER" and len(args) == 1:
            w = int(args[0])
            if w not in self.wheels:
                return self.info([("FILTER_%d" % w, "NONE")])
            return self.info([("FILTER_%d" % w, "HF110"), ("FILTERS PER WHEEL", str(o.positions))])
        if head == "SHUTTER" and len(args) == 1:
            s = args[0]
            return self.info([("SHUTTER_" + s, "FITTED" if s in self.shutters else "NONE")])
        if head == "PZ":
            if args:
                self.z = int(args[0])
                return DONE
            return b"%d\r" % self.z
        if head in ("V", "U", "D", "G", "L", "R", "F", "B", "7", "8") and self.count_down("busy"):
            return b"E,2\r"
        if head in ("V", "U", "D"):
            n = int(args[0])
            self.z = n if head == "V" else self.z + (n if head == "U" else -n)
            return MOVED
        if head in ("VZ", "ZD", "SSZ", "ZBL", "SS", "X", "VS") or head.startswith("SMX "):
            [int(a) for a in args]
            return DONE
        if head == "PS":
            if args:
                self.origin = [self.place[axis] - int(args[axis]) for axis in (0, 1)]
                return DONE
            return b"%d,%d\r" % tuple(self.place[axis] - self.origin[axis] for axis in (0, 1))
        if head == "G":
            for axis in (0, 1):
                self.move_to(axis, int(args[axis]) + self.origin[axis])
            return MOVED
        if head in ("L", "R", "F", "B"):
            n = int(args[0])
            axis, sign = {"L": (0, -1), "R": (0, 1), "F": (1, 1), "B": (1, -1)}[head]
            self.move_to(axis, self.place[axis] + sign * n)
            return MOVED
        if head == "7":
            w = int(args[0])
            if w not in self.wheels:
                return b"E,4\r"
            if args[1] == "F":
                return b"%d\r" % self.wheels[w]
            if args[1] == "H":
                self.wheels[w] = 1
                return MOVED
            position = int(args[1])
            if not 1 <= position <= int(o.positions):
                return b"E,5\r"
            self.wheels[w] = position
            return MOVED
        if head == "8":
            s = args[0]
            if s not in self.shutters:
                return b"E,4\r"
            if len(args) == 1:
                return b"0\r" if self.shutters[s] else b"1\r"
            self.shutters[s] = args[1] == "0"
            return DONE
        raise KeyError(head)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rate", type=int, default=9600)
    parser.add_argument("--stage", default="H112")
    parser.add_argument("--steps-key", default="STEPS/MM")
    parser.add_argument("--steps", type=int, default=25)
    parser.add_argument("--size-x", default="100 MM")
    parser.add_argument("--size-y", default="75 MM")
    parser.add_argument("--wheels", default="1")
    parser.add_argument("--positions", default="10")
    parser.add_argument("--shutters", default="A")
    parser.add_argument("--encoder", type=int, default=4)
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float, default=None)
    options = parser.parse_args()
    Controller(options).peer.run(options.seconds)


main()
