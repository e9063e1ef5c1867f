#!/usr/bin/env python3
"""A classic Zeiss stand on a pseudo-terminal: for the tests, and by hand as an emulator for the program.

Usage: zeiss_stand.py [--type MARK] [--newer-focus] [--no-hello] [--axiovert] [--quiet] [--seconds N]
  --type MARK     the stand's mark in its version reply (LV, SF, MF, AX, AV, AP; MF when not given)
  --newer-focus   the focus unit is of the newer type ("ZM"), which moves in one go
  --no-hello      the stand does not answer the probe "PFHello" (it answers its version query)
  --axiovert      an Axiovert shutter 1 is fitted ("HPCk1")
  --old-stage     the XY stage's firmware takes its type query as "NPTv" instead of "NPTv0"
  --quiet         reports nothing of what it receives

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give
"Zeiss Stand" that port on the serial page of the preferences. Its focus drive, nosepiece, lamp, light path,
wheels (components 1 and 5; component 3 has two positions), shutters (1 and 2) and aperture (component 2) follow
the commands, and so does its XY stage ("NP"; offered to the stage manager as "Zeiss XY Stage"): 100 mm by 75 mm of
travel in quarter micrometres, standing at 10 mm, 7.5 mm from its lower stops when it starts. A move takes a few
of the stage's queries (position or motors) before it is over, and a run at a velocity goes a stretch further at
each, so that both also go on under the program's idle polls; the upper-case words are settings it takes without a
reply. The tests cue it as
tests/support/serial_peer.py describes; its own settings (cue "set"):
  stuck 1         the focus motor ignores every move
  moving N        the focus reports moving to the next N motion queries
  nosepiece-stuck 1   the nosepiece stays where it is
  shutter-stuck 1     the shutters stay as they are
  stage-stuck 1       the stage's motors ignore every move
  stage-busy 1        the stage's motors report moving for ever
  stage-steps N       queries a move takes (2 when not given)
  stage-run N         units a run at index 50 goes a query (40000 when not given; less at lower indices)
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer  # noqa: E402

PRISMS = {1: (1, 1), 2: (1, 2), 3: (2, 2), 4: (1, 1), 5: (1, 3), 6: (2, 3)}
TRAVEL = {"X": 400000, "Y": 300000}
STAGE_WORDS = ("m1", "IV", "p", "T", "P", "S", "A", "V")


def signed24(text):
    value = int(text, 16)
    return value - (1 << 24) if value & 0x800000 else value


class StageAxis:
    """One axis of the stage: where it stands on its travel, where it is going or the velocity index it runs at.
    Its coordinates are the travel less the origin the program defined."""

    def __init__(self, name, stand):
        self.travel = TRAVEL[name]
        self.place = self.travel // 10
        self.origin = 0
        self.target = None
        self.left = 0
        self.run = 0
        self.stand = stand

    def go(self, place):
        self.run = 0
        if self.stand.setting("stage-stuck"):
            return
        self.target = max(0, min(self.travel, place))
        self.left = int(self.stand.peer.settings.get("stage-steps", "2"))

    def step(self):
        """A query passes: a move under way comes one query nearer its end, a run one stretch nearer its stop."""
        if self.run:
            speed = int(self.stand.peer.settings.get("stage-run", "40000"))
            stop = self.travel if self.run > 0 else 0
            stretch = speed * abs(self.run) // 50
            self.place = min(stop, self.place + stretch) if self.run > 0 else max(stop, self.place - stretch)
            if self.place == stop:
                self.run = 0
        if self.target is None:
            return
        self.left -= 1
        if self.left <= 0 and not self.stand.setting("stage-busy"):
            self.place, self.target = self.target, None

    def moving(self):
        return self.target is not None or self.run != 0 or bool(self.stand.setting("stage-busy"))

    def command(self, word, value):
        if word == "p":
            self.step()
            return "%06X" % ((self.place - self.origin) & 0xFFFFFF)
        if word == "m1":
            self.step()
            return "1" if self.moving() else "0"
        if word == "T":
            self.go(signed24(value) + self.origin)
        elif word == "P":
            self.origin = self.place - signed24(value)
        elif word == "S":
            self.target, self.run = None, 0
        elif word == "IV":
            index = int(value)
            if not -50 <= index <= 50:
                raise KeyError(word + value)
            self.target = None
            self.run = 0 if self.stand.setting("stage-stuck") else index
        elif word not in ("A", "V") or not value.isdigit():
            raise KeyError(word + value)
        return None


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
        self.old_stage = options.old_stage
        self.axiovert_state = 1
        self.stage = {"X": StageAxis("X", self), "Y": StageAxis("Y", self)}

    def setting(self, name):
        return int(self.peer.settings.get(name, "0"))

    def answer(self, raw):
        line = raw.decode("latin-1")
        if line.startswith("NP"):
            return self.stage_answer(line[2:])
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

    def stage_answer(self, body):
        """The stage's answers: one per query; a line of several settings ("NPXS\\rNPYS") arrives as one each."""
        # The stage's type is asked "NPTv0"; older firmware takes only "NPTv" (--old-stage).
        if body == ("Tv" if self.old_stage else "Tv0"):
            return b"PNXY01 MCU 28\r"
        if body == "Tv1":
            return b"PNXY01 2.07\r"
        axis = self.stage.get(body[:1])
        word = next((w for w in STAGE_WORDS if body[1:].startswith(w)), None)
        if axis is None or word is None:
            raise KeyError(body)
        reply = axis.command(word, body[1 + len(word):])
        return None if reply is None else ("PN" + reply + "\r").encode("latin-1")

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
    parser.add_argument("--old-stage", action="store_true")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float, default=None)
    options = parser.parse_args()
    Stand(options).peer.run(options.seconds)


main()
