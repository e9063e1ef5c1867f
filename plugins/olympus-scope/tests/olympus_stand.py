#!/usr/bin/env python3
"""An older Olympus stand controller on a pseudo-terminal: for the tests, and by hand as an emulator for the program.

Usage: olympus_stand.py [--lower] [--unknown UNIT,...] [--refuse SIDE,METHOD,CUBE;...] [--objectives N] [--quiet] [--seconds N]
  --lower       answers in lower case
  --unknown     the units whose version query is answered with "??????"
  --refuse      observation settings "side,method,cube", separated by ";", that the stand refuses (error 3)
  --objectives  how many objective positions the nosepiece has (6 when not given; moves beyond are refused)
  --quiet    reports nothing of what it receives

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give
"Olympus Stand Controller" that port on the serial page of the preferences (19200 baud, 8 data bits, no parity,
1 stop bit, XON/XOFF).

Commands end in CR, so do replies. Every reply repeats the command's first three characters; setting commands are
answered with "+" as the fourth character, refusals with "!" and the error code at characters 10 to 12. "LOG IN"
is answered with two lines. The stand has the lamp shutters (SLD), the two filter units (CCF), the field and
aperture stops (FSC, ASC: 5 to 95 in steps of one) and the neutral-density filters (NDF: "1/2^(13-v)"), the focus
(POS, 0 to 20 mm), the nosepiece (OBJ), the lamp (LMP), the light path (MPC) and the observation method (OBS). Each line is reported as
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
        self.refused = {item for item in options.refuse.split(";") if item}
        self.objectives = options.objectives
        self.state = {"SLD DIA": "ON", "SLD EPI": "OFF", "FSC DIA": 50, "FSC EPI": 50, "ASC DIA": 50,
                      "ASC EPI": 50, "NDF DIA": 10, "NDF EPI": 13, "POS": 10.0, "OBJ": 1, "LMP": 0.0,
                      "MPC": "BI", "OBS": ("DIA", "BF", 1)}
        self.ccf = {(k, side): "OUT" for k in range(1, 7) for side in ("DIA", "EPI")}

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
        return self.device(line)

    def done(self, code):
        return self.reply(code + "+")

    def refuse(self, code, number):
        return self.reply("%s!,ERROR%3d" % (code, number))

    def device(self, line):
        s = self.state
        code, _, rest = line.partition(" ")
        args = rest.split(",") if rest else []
        if code == "SLD?":
            return self.reply("SLD " + s["SLD " + args[0]])
        if code == "SLD":
            s["SLD " + args[1]] = {"ON": "ON", "OFF": "OFF"}[args[0]]
            return self.done("SLD")
        if code == "CCF?":
            return self.reply("CCF %s,%s" % (args[0], self.ccf[(int(args[0]), args[1])]))
        if code == "CCF":
            self.ccf[(int(args[0]), args[2])] = {"IN": "IN", "OUT": "OUT"}[args[1]]
            return self.done("CCF")
        if code in ("FSC?", "ASC?"):
            return self.reply("%s %d%%" % (code[:3], s[code[:3] + " " + args[0]]))
        if code in ("FSC", "ASC"):
            key = code + " " + args[1]
            s[key] = {"MIN": 5, "MAX": 95}.get(args[0]) or max(5, min(95, int(args[0])))
            return self.done(code)
        if code == "NDF?":
            v = s["NDF " + args[0]]
            return self.reply("NDF " + ("1" if v == 13 else "1/%d" % 2 ** (13 - v)) + "," + args[0])
        if code == "NDF":
            key = "NDF " + args[1]
            s[key] = max(0, min(13, s[key] + {"UP": 1, "DOWN": -1}[args[0]]))
            return self.done("NDF")
        if code == "POS?":
            return self.reply("POS %.3fMM" % s["POS"])
        if code == "POS":
            target = float(args[0])
            if not 0 <= target <= 20:
                return self.refuse("POS", 2)
            s["POS"] = target
            return self.done("POS")
        if code == "OBJ?":
            return self.reply("OBJ %d" % s["OBJ"])
        if code == "OBJ":
            if not 1 <= int(args[0]) <= self.objectives:
                return self.refuse("OBJ", 1)
            s["OBJ"] = int(args[0])
            return self.done("OBJ")
        if code == "LMP?":
            return self.reply("LMP %.1fV" % s["LMP"])
        if code == "LMP":
            if args[0] not in ("ON", "OFF"):
                s["LMP"] = float(args[0].rstrip("V"))
            elif args[0] == "OFF":
                s["LMP"] = 0.0
            return self.done("LMP")
        if code == "MPC?":
            return self.reply("MPC " + s["MPC"])
        if code == "MPC":
            s["MPC"] = {"BI": "BI", "TV1": "TV1", "TV2": "TV2"}[args[0]]
            return self.done("MPC")
        if code == "OBS?":
            return self.reply("OBS %s,%s,%d" % s["OBS"])
        if code == "OBS":
            if rest in self.refused:
                return self.refuse("OBS", 3)
            s["OBS"] = (args[0], args[1], int(args[2]))
            return self.done("OBS")
        raise KeyError(line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lower", action="store_true")
    parser.add_argument("--unknown", default="")
    parser.add_argument("--refuse", default="")
    parser.add_argument("--objectives", type=int, default=6)
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float, default=None)
    options = parser.parse_args()
    Controller(options).peer.run(options.seconds)


main()
