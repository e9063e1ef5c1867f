#!/usr/bin/env python3
"""A BX or IX2 Olympus controller on a pseudo-terminal: for the tests, and by hand as an emulator for the program.

Usage: olympus_bx.py [--units LIST] [--quiet] [--seconds N]
  --units    the unit list answered to "1UNIT?" (default "MU.8,FW1.6,IX2")
  --quiet    reports nothing of what it receives

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give
"Olympus BX Controller" that port on the serial page of the preferences (19200 baud, 8 data bits, even parity,
2 stop bits, no handshake).

Commands and replies end in CR LF and begin with the unit's digit: 1 the control unit, 2 the focus unit. A query
("1OB?") is answered with its word, a blank and the value ("1OB 3"); a setting ("1OB 3") with its word and "+",
or "!,E..." when its unit is not logged in ("1LOG IN" ... "1LOG OUT"). The focus unit counts tenths of the
program's focus unit: "2MOV N,40" moves up by 40, "2MOV F,40" down. Each line is reported as "rx <line>"; lines it
does not know as "bad <line>", unanswered. The tests cue it as tests/support/serial_peer.py describes.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer  # noqa: E402


class Controller:
    def __init__(self, options):
        self.units = options.units
        self.peer = LinePeer(self.answer, end=b"\n", quiet=options.quiet)
        self.logged_in = set()
        self.state = {"1OB": "1", "1LMP": "0", "1LMPSW": "OFF", "1PRISM": "1", "2POS": "100000",
                      "1MU": "1", "1CUBE": "1", "1FW": "1", "1FW1": "1", "1FW2": "1", "1FW3": "1", "1CD": "1",
                      "1TURRET": "1", "1SHUTTER": "IN", "1SHUT1": "IN", "1SHUT2": "IN", "1CDTOP": "IN"}

    @staticmethod
    def reply(text):
        return (text + "\r\n").encode()

    def answer(self, data):
        line = data.decode("latin-1").rstrip("\r")
        code, _, rest = line.partition(" ")
        unit = code[:1]
        if code[1:] == "LOG":
            if rest == "IN":
                self.logged_in.add(unit)
            elif rest == "OUT":
                self.logged_in.discard(unit)
            else:
                raise KeyError(line)
            return self.reply(code + " +")
        if code == unit + "LOG?":
            return self.reply(code[:-1] + (" IN" if unit in self.logged_in else " OUT"))
        if code == "1UNIT?":
            return self.reply("1UNIT " + self.units)
        if code.endswith("?"):
            return self.reply(code[:-1] + " " + self.state[code[:-1]])
        if code != "2MOV" and code not in self.state:
            raise KeyError(line)
        if unit not in self.logged_in:
            return self.reply(code + " !,E01310")
        if code == "2MOV":
            direction, steps = rest.split(",")
            sign = {"N": 1, "F": -1}[direction]
            self.state["2POS"] = str(int(self.state["2POS"]) + sign * int(steps))
        else:
            self.state[code] = rest
        return self.reply(code + " +")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--units", default="MU.8,FW1.6,IX2")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float, default=None)
    options = parser.parse_args()
    Controller(options).peer.run(options.seconds)


main()
