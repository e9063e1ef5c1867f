#!/usr/bin/env python3
"""A three-channel shutter controller on a pseudo-terminal: for the tests, and by hand as an emulator for the program.

Usage: uniblitz_shutter.py [--quiet] [--seconds N]

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give
"Uniblitz Shutter 1" that port on the serial page of the preferences (9600 baud, 8 data bits, no parity, 1 stop bit).

Each byte it receives is a command of its own and gets no answer: "@"/"A" open and close shutter 1, "B"/"C"
shutter 2, "D"/"E" shutter 3. It reports each as "rx <byte>" and then the shutters' states as
"shutters <1><2><3>" (o open, c closed); any other byte is reported as "bad <byte>".
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer  # noqa: E402

COMMANDS = {ord("@"): (0, True), ord("A"): (0, False), ord("B"): (1, True), ord("C"): (1, False),
            ord("D"): (2, True), ord("E"): (2, False)}


class Controller:
    def __init__(self, quiet):
        self.open = [False, False, False]
        self.peer = LinePeer(self.answer, quiet=quiet, split=self.split)

    @staticmethod
    def split(pending):
        """Every byte is a frame of its own."""
        if not pending:
            return None
        return pending[:1], pending[1:]

    def answer(self, frame):
        shutter, state = COMMANDS[frame[0]]
        self.open[shutter] = state
        self.peer.report("shutters " + "".join("o" if state else "c" for state in self.open))
        return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float)
    options = parser.parse_args()
    Controller(options.quiet).peer.run(options.seconds)


if __name__ == "__main__":
    main()
