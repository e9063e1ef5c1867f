#!/usr/bin/env python3
"""A CRI liquid-crystal tunable filter, or with --rgb a CRI RGB colour filter, on a pseudo-terminal: for the tests,
and by hand as an emulator for the program.

Usage: cri_filter.py [--rgb] [--no-echo] [--quiet] [--seconds N]
  --rgb      the RGB filter: the characters 4, 6, 7 and 1 choose its positions 1 to 4, answered by nothing
  --no-echo  the tunable filter answers without echoing the command first

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give "CRI
Tunable Filter" (or "CRI RGB Filter") that port on the serial page of the preferences (9600 baud, 8 data bits, no
parity, 1 stop bit).

The tunable filter takes lines ending in CR ("D<nm>,<entry>" defines an entry of its palette and goes to it,
"P<entry>" goes to an entry, "V?" asks its version line), the escape byte 27 and the status query "!". It echoes
every command, then answers: "V?" with its version line and CR, "!" with "<" while busy and ">" when ready. Each
command is reported as "rx <command>" and the filter's state after it as "state ..."; others as "bad <command>".
The tests cue it as tests/support/serial_peer.py describes; its own settings (cue "set"):
  busy N     the next N status queries answer "<"
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer  # noqa: E402

VERSION = b"VariSpec 133 400 - 720 nm 00042"
RGB = {ord("4"): 1, ord("6"): 2, ord("7"): 3, ord("1"): 4}


class TunableFilter:
    def __init__(self, options):
        self.echo = not options.no_echo
        self.palette = [0.0] * 4
        self.entry = 0
        self.peer = LinePeer(self.answer, quiet=options.quiet, split=self.split)

    @staticmethod
    def split(pending):
        if pending[:1] in (b"\x1b", b"!"):
            return pending[:1], pending[1:]
        if b"\r" not in pending:
            return None
        line, rest = pending.split(b"\r", 1)
        return line, rest

    def count_down(self, name):
        left = int(self.peer.settings.get(name, "0"))
        if left > 0:
            self.peer.settings[name] = str(left - 1)
            return True
        return False

    def answer(self, command):
        if command == b"\x1b":
            return None
        if command == b"!":
            return (b"!" if self.echo else b"") + (b"<" if self.count_down("busy") else b">")
        echo = command + b"\r" if self.echo else b""
        text = command.decode("latin-1")
        if text == "V?":
            return echo + VERSION + b"\r"
        if text.startswith("D"):
            wavelength, entry = text[1:].split(",")
            self.palette[int(entry)] = float(wavelength)
            self.entry = int(entry)
        elif text.startswith("P"):
            self.entry = int(text[1:])
        else:
            raise KeyError(text)
        if not 0 <= self.entry <= 3:
            raise KeyError(text)
        self.peer.report("state entry %d at %g" % (self.entry, self.palette[self.entry]))
        return echo


class RGBFilter:
    def __init__(self, options):
        self.peer = LinePeer(self.answer, quiet=options.quiet, split=lambda pending: (pending[:1], pending[1:])
                             if pending else None)

    def answer(self, byte):
        self.peer.report("state position %d" % RGB[byte[0]])
        return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rgb", action="store_true")
    parser.add_argument("--no-echo", action="store_true")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float)
    options = parser.parse_args()
    device = RGBFilter(options) if options.rgb else TunableFilter(options)
    device.peer.run(options.seconds)


if __name__ == "__main__":
    main()
