#!/usr/bin/env python3
"""A Nikon E1000 or TE2000 stand on a pseudo-terminal: for the tests, and by hand as an emulator for the program.

Usage: nikon_stand.py [--te2000] [--model TEXT] [--absent CMD,...] [--mute] [--quiet] [--seconds N]
  --te2000  plays a TE2000 instead of an E1000
  --model   what the E1000's model query Q1 names (E1000 when not given; E1000M, or anything else)
  --absent  the E1000: the read commands of parts the stand does not have (MLR, AMR, FMR, NMR, CAR, T3EFA, T3ESA),
            answered with an empty line; the TE2000: the mounted reads of parts it does not have (rPCR, rACR, rSCR,
            rDCR, rCCR, rBCR, rFCR, rHCR), answered with 0
  --mute    starts switched off: answers nothing until cued "unmute"
  --quiet   reports nothing of what it receives

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give
"Nikon E1000" (or "Nikon TE2000") that port on the serial page of the preferences (9600 baud, 8 data bits, no
parity, 1 stop bit).

Commands end in CR. The E1000 ends its replies in CR: a read is answered with its own letters as prefix and the
value (decimal, or hexadecimal for the lamp, the apertures and the Z position); every other command is
acknowledged with "o". The lamp's code is answered whole, without a prefix. The TE2000 ends its replies in CR LF:
"a" (a read) or "o" (a command carried out) and the command's last
three letters, then the value of a read; the filter block is moved with cHDM, the digit 1 and the place; a Z move beyond 0-200000 steps is refused
with "n", the letters and error 2 (cue "set refuse N" refuses the next move with error N). Each line is reported
as "rx <line>"; lines it does not know as "bad <line>", unanswered. The tests cue it as tests/support/serial_peer.py
describes.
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
        self.peer.muted = options.mute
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


class TE2000:
    SHUTTERS = {"PP": "prism", "AL": "analyzer", "SH": "epi"}
    TURRETS = {"CD": "condenser", "BD": "barrier", "FD": "excitation", "HD": "block"}
    READS = {"rPPR": "prism", "rALR": "analyzer", "rSSR": "epi", "rCAR": "condenser", "rBAR": "barrier",
             "rFAR": "excitation", "rHAR": "block", "rRAR": "objective", "rPAR": "path", "rSPR": "z"}
    MOUNTED = ("rPCR", "rACR", "rSCR", "rDCR", "rCCR", "rBCR", "rFCR", "rHCR")

    def __init__(self, options):
        self.absent = {name for name in options.absent.split(",") if name}
        self.peer = LinePeer(self.answer, end=b"\r", quiet=options.quiet)
        self.peer.muted = options.mute
        self.state = {"prism": 2, "analyzer": 2, "epi": 2, "condenser": 1, "barrier": 1, "excitation": 1,
                      "block": 1, "objective": 1, "path": 1, "z": 0, "lamp": "6.5", "u1": 2, "u2": 2, "u3": 2}

    def reply(self, line, value="", kind=None):
        # A query is answered with "a", a command carried out with "o", a refused one with "n".
        kind = kind or ("a" if line.startswith("r") else "o")
        return (kind + line[1:4] + str(value) + "\r\n").encode()

    def answer(self, data):
        line = data.decode("latin-1")
        s = self.state
        if line == "rVER":
            return self.reply(line, "2.05")
        if line == "rVTR":
            return self.reply(line, "TE2000E")
        if line == "rLVR":
            return self.reply(line, s["lamp"])
        if line in self.READS:
            return self.reply(line, s[self.READS[line]])
        if line in self.MOUNTED:
            return self.reply(line, 0 if line in self.absent else 1)
        if line.startswith("rDSR"):
            return self.reply(line, s["u" + line[4:]])
        letters, argument = line[:4], line[4:]
        if letters == "cSMV":
            refused = self.peer.settings.pop("refuse", None)
            if refused is not None or not 0 <= int(argument) <= 200000:
                return self.reply(line, refused or 2, "n")
            s["z"] = int(argument)
            return self.reply(line)
        if letters in ("cSUC", "cSDC"):
            s["z"] += int(argument) if letters == "cSUC" else -int(argument)
            return self.reply(line)
        if line[1:3] in self.SHUTTERS and line[3] in "CS" and argument in ("1", "2"):
            s[self.SHUTTERS[line[1:3]]] = int(argument)
            return self.reply(line)
        if letters == "cHDM" and not argument.startswith("1"):
            raise KeyError(line)
        if line[1:3] in self.TURRETS and line[3] == "M":
            s[self.TURRETS[line[1:3]]] = int(argument[1:] if line[1:3] == "HD" else argument)
            return self.reply(line)
        if letters == "cDSC":
            code = int(argument)
            s["u%d" % ((code + 1) // 2)] = 1 if code % 2 else 2
            return self.reply(line)
        if letters == "cRDM":
            s["objective"] = int(argument[1:])
            return self.reply(line)
        if letters == "cPDM":
            s["path"] = int(argument)
            return self.reply(line)
        if letters == "cLMC":
            s["lamp"] = argument
            return self.reply(line)
        if letters == "cLMS":
            return self.reply(line)
        raise KeyError(line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--te2000", action="store_true")
    parser.add_argument("--model", default="E1000")
    parser.add_argument("--absent", default="")
    parser.add_argument("--mute", action="store_true")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float, default=None)
    options = parser.parse_args()
    (TE2000 if options.te2000 else Stand)(options).peer.run(options.seconds)


main()
