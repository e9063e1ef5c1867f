#!/usr/bin/env python3
"""An older Olympus stand controller on a pseudo-terminal: for the tests, and by hand as an emulator for the program.

Usage: olympus_stand.py [--lower] [--unknown UNIT,...] [--quiet] [--seconds N]
  --lower    answers in lower case
  --unknown  the units whose version query is answered with "??????"
  --quiet    reports nothing of what it receives

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give
"Olympus Stand Controller" that port on the serial page of the preferences (19200 baud, 8 data bits, no parity,
1 stop bit, XON/XOFF).

Commands end in CR, so do replies. Every reply repeats the command's first three characters; setting commands are
answered with "+" as the fourth character. "LOG IN" is answered with two lines. Each line is reported as
"rx <line>"; lines it does not know as "bad <line>", unanswered. The tests cue it as tests/support/serial_peer.py
describes.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer  # noqa: E402

UNITS = ("FRAME", "T-FC", "T-FS", "UDC", "R-FC", "R-IRS", "U-PHOTO", "U-AF", "U-MPH", "U-MCB")


class Controller:
    def __init__(self, options):
        self.lower = options.lower
        self.unknown = {name for name in options.unknown.split(",") if name}
        self.peer = LinePeer(self.answer, end=b"\r", quiet=options.quiet)
        self.logged_in = False

    def reply(self, *lines):
        text = "".join(line + "\r" for line in lines)
        return (text.lower() if self.lower else text).encode()

    def answer(self, data):
        line = data.decode("latin-1")
        if line == "LOG IN":
            self.logged_in = True
            return self.reply("LOG IN", "LOG+")
        if line == "LOG OUT":
            self.logged_in = False
            return self.reply("LOG+")
        if line == "LOG?":
            return self.reply("LOG " + ("IN" if self.logged_in else "OUT"))
        if line.startswith("VER? "):
            unit = line[5:]
            if unit not in UNITS:
                raise KeyError(line)
            version = "??????" if unit in self.unknown else "V01.%02d" % UNITS.index(unit)
            return self.reply("VER %s %s" % (unit, version))
        raise KeyError(line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lower", action="store_true")
    parser.add_argument("--unknown", default="")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float, default=None)
    options = parser.parse_args()
    Controller(options).peer.run(options.seconds)


main()
