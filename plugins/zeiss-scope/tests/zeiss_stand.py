#!/usr/bin/env python3
"""A classic Zeiss stand on a pseudo-terminal: for the tests, and by hand as an emulator for the program.

Usage: zeiss_stand.py [--type MARK] [--newer-focus] [--no-hello] [--axiovert] [--quiet] [--seconds N]
  --type MARK     the stand's mark in its version reply (LV, SF, MF, AX, AV, AP; MF when not given)
  --newer-focus   the focus unit is of the newer type ("ZM"), which moves in one go
  --no-hello      the stand does not answer the probe "PFHello" (it answers its version query)
  --axiovert      an Axiovert shutter 1 is fitted ("HPCk1")
  --quiet         reports nothing of what it receives

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give
"Zeiss Stand" that port on the serial page of the preferences. Its focus drive, nosepiece, lamp, light path,
wheels (components 1 and 5; component 3 has two positions), shutters (1 and 2) and aperture (component 2) follow
the commands. The tests cue it as tests/support/serial_peer.py describes; its own settings (cue "set"):
  stuck 1         the focus motor ignores every move
  moving N        the focus reports moving to the next N motion queries
  nosepiece-stuck 1   the nosepiece stays where it is
  shutter-stuck 1     the shutters stay as they are
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer  # noqa: E402

PRISMS = {1: (1, 1), 2: (1, 2), 3: (2, 2), 4: (1, 1), 5: (1, 3), 6: (2, 3)}


class Stand:
    def __init__(self, options):
        self.mark = options.type
        self.newer = options.newer_focus
        self.hello = not options.no_hello
        self.peer = LinePeer(self.answer, quiet=options.quiet)
        self.steps = 0
        self.gain = 100
        self.objective = 1
        self.lamp = 100
        self.lamp_on = True
        self.photo = 0
        self.prisms = (1, 1)
        self.wheels = {1: [5, 1], 3: [2, 1], 5: [4, 1]}
        self.shutters = {1: 1, 2: 1}
        self.apertures = {2: [11, 3]}
        self.axiovert_shutter = options.axiovert
        self.axiovert_state = 1

    def setting(self, name):
        return int(self.peer.settings.get(name, "0"))

    def answer(self, raw):
        line = raw.decode("latin-1")
        if line == "PFHello":
            if not self.hello:
                raise KeyError(line)
            return b"PFHello\r"
        reply = self.reply(line)
        if reply is None:
            return None
        return ("P" + line[0]).encode("latin-1") + reply.encode("latin-1") + b"\r"

    def reply(self, line):
        address, body = line[:2], line[2:]
        if address == "FP" or (address == "HP" and body.startswith("Z")):
            return self.focus(body)
        if address == "HP":
            return self.stand(body)
        if address == "EP":
            return self.light_path(body)
        if address in ("AP", "SP"):
            if body.startswith("CV") or body.startswith("CK"):
                return None
            if body.startswith("Ck"):
                return "0"
        raise KeyError(line)

    def stand(self, body):
        if body == "Tv0":
            return self.mark + "01 4.20"
        if body == "Tv1":
            return "BI01 1.03"
        word, _, fields = body.partition(",")
        code, number = word[:2], word[2:]
        if code == "Cv":
            return str(self.lamp if self.lamp_on else 0)
        if code == "CV":
            self.lamp = int(fields)
            return None
        if code == "Ct":
            return str(self.photo)
        if code == "CT":
            if number == "7":
                self.photo = 12 if fields == "1" else 0
            if number == "8":
                self.lamp_on = fields == "0"
            return None
        if code in ("AX", "Ax"):
            return None if code == "AX" else "51"
        if code in ("Cr", "CR"):
            return self.turret(code, int(number), int(fields))
        if code in ("Cs", "CS"):
            return self.diaphragm(code, int(number), int(fields))
        if code in ("Cm", "CM"):
            return self.shutter(code, int(number), int(fields))
        if code in ("Ck", "CK"):
            return self.axiovert(code, int(number), int(fields))
        raise KeyError(body)

    def turret(self, code, component, field):
        if component == 2:
            if code == "CR":
                if not self.setting("nosepiece-stuck"):
                    self.objective = field
                return None
            return {0: "2", 1: str(self.objective), 2: "6"}[field]
        wheel = self.wheels.get(component)
        if code == "CR":
            if wheel:
                wheel[1] = field
            return None
        if not wheel:
            return "0"
        return {0: "2", 1: str(wheel[1]), 2: str(wheel[0])}[field]

    def diaphragm(self, code, component, field):
        aperture = self.apertures.get(component)
        if code == "CS":
            if aperture:
                aperture[1] = field
            return None
        if not aperture:
            return "0"
        return {0: "2", 1: str(aperture[1]), 2: str(aperture[0])}[field]

    def shutter(self, code, component, field):
        if code == "CM":
            if component in self.shutters and not self.setting("shutter-stuck"):
                self.shutters[component] = field
            return None
        if component not in self.shutters:
            return "0"
        return "2" if field == 0 else str(self.shutters[component])

    def axiovert(self, code, number, field):
        fitted = self.axiovert_shutter and number == 1
        if code == "CK":
            if fitted:
                self.axiovert_state = field
            return None
        if not fitted:
            return "0"
        return "2" if field == 0 else str(self.axiovert_state)

    def light_path(self, body):
        if body == "Po":
            return "%d%d" % self.prisms
        if body.startswith("CR1,"):
            self.prisms = PRISMS[int(body[4:])]
            return None
        raise KeyError(body)

    def focus(self, body):
        if body == "Tv1":
            return "ZF01 1.15"
        if body == "Tv0":
            return "ZM FOCUS" if self.newer else "ZS FOCUS"
        if body == "Zr1":
            return "1"
        if body == "Zp":
            return "%06X" % (self.steps & 0xFFFFFF)
        if body == "Zpm":
            return "%06X" % 25000
        if body in ("Zt", "Zs"):
            moving = self.setting("moving")
            if moving > 0:
                self.peer.settings["moving"] = str(moving - 1)
                return "1"
            return "0"
        if body == "Zm1":
            return "0"
        if body == "Zr34":
            return str(self.gain)
        if body.startswith("ZR34,"):
            self.gain = int(body[5:])
            return None
        if body.startswith("ZT"):
            if not self.setting("stuck"):
                value = int(body[2:], 16)
                self.steps = value - (1 << 24) if value & 0x800000 else value
            return None
        if body.startswith(("ZM", "ZF", "ZJ", "ZG", "ZS", "ZIV")) or body in ("AX0,0", "AX1,31"):
            return None
        if body == "Ax":
            return "0"
        raise KeyError(body)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--type", default="MF")
    parser.add_argument("--newer-focus", action="store_true")
    parser.add_argument("--no-hello", action="store_true")
    parser.add_argument("--axiovert", action="store_true")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float, default=None)
    options = parser.parse_args()
    Stand(options).peer.run(options.seconds)


main()
