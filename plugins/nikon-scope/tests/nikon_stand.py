#!/usr/bin/env python3
"""A Nikon E1000 stand on a pseudo-terminal: for the tests, and by hand as an emulator for the program.

Usage: nikon_stand.py [--model TEXT] [--absent CMD,...] [--quiet] [--seconds N]
  --model   what the stand's model query Q1 names (E1000 when not given; E1000M, or anything else)
  --absent  the read commands of parts the stand does not have (MLR, AMR, FMR, NMR, CAR, T3EFA, T3ESA): they are
            answered with an empty line
  --quiet   reports nothing of what it receives

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give
"Nikon E1000" that port on the serial page of the preferences (9600 baud, 8 data bits, no parity, 1 stop bit).

Commands end in CR, so do replies. A read is answered with its own letters as prefix and the value (decimal, or
hexadecimal for the lamp, the apertures and the Z position); every other command is acknowledged with "o". The
lamp's code is answered whole, without a prefix. Each line is reported as "rx <line>"; lines it does not know as
"bad <line>", unanswered. The tests cue it as tests/support/serial_peer.py describes.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer  # noqa: E402

ACK = b"o\r"


class Stand:
    def __init__(self, options):
        self.model = options.model
        self.absent = {name for name in options.absent.split(",") if name}
        self.peer = LinePeer(self.answer, end=b"\r", quiet=options.quiet)
        self.state = {"lamp": 0x4D, "objective": 1, "z": 2 * 458752, "slider": 2, "condenser": 1, "blocks": 1,
                      "shutter": 0, "A": 64, "F": 202, "N": 100}

    def read(self, letters, value):
        if letters in self.absent:
            return b"\r"
        return (letters + value + "\r").encode()

    def answer(self, data):
        line = data.decode("latin-1")
        s = self.state
        if line == "Q0":
            return b"Q0:E1000 ready\r"
        if line == "Q1":
            return (self.model + "00\r").encode()
        if line == "Q2":
            return b"Q2:1.23\r"
        if line == "LMR":
            return ("%02X\r" % s["lamp"]).encode()
        if line == "RAR":
            return self.read("RAR", str(s["objective"]))
        if line == "SR0":
            return self.read("SR0", "%06X" % s["z"])
        if line == "MLR":
            return self.read("MLR", str(s["slider"]))
        if line == "CAR":
            return self.read("CAR", str(s["condenser"]))
        if line == "T3EFA":
            return self.read("T3EFA", str(s["blocks"]))
        if line == "T3ESA":
            return self.read("T3ESA", str(s["shutter"]))
        if line in ("AMR", "FMR", "NMR"):
            return self.read(line, "%02X" % s[line[0]])
        for prefix, key, base in (("LMC", "lamp", 16), ("S0C", "z", 16), ("AMC", "A", 16), ("FMC", "F", 16),
                                  ("NMC", "N", 16), ("T3EFD", "blocks", 10), ("T3ESD", "shutter", 10),
                                  ("CD", "condenser", 10), ("ML", "slider", 10)):
            if line.startswith(prefix) and len(line) > len(prefix):
                s[key] = int(line[len(prefix):], base)
                return ACK
        if line.startswith("S0D"):
            s["z"] += int(line[3:], 16)
            return ACK
        if line.startswith("S0E"):
            s["z"] -= int(line[3:], 16)
            return ACK
        if line.startswith("RD") and len(line) > 3:
            s["objective"] = int(line[3:])
            return ACK
        if line in ("LS0", "LS1", "LSM", "SW3", "SW4"):
            return ACK
        raise KeyError(line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--model", default="E1000")
    parser.add_argument("--absent", default="")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float, default=None)
    options = parser.parse_args()
    Stand(options).peer.run(options.seconds)


main()
