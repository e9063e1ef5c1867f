#!/usr/bin/env python3
"""An older Leica stand on a pseudo-terminal: for the tests, and by hand as an emulator for the program.

Usage: leica_stand.py [--model TEXT] [--firmware TEXT] [--no-type] [--lamp-unit 68|50] [--quiet] [--seconds N]
  --model TEXT     the stand's answer to the type query "50026" (DMRXA when not given)
  --firmware TEXT  its answer to the version query "50025" (V2.41 when not given)
  --no-type        the stand does not answer the type query (an older stand: focus on unit 50)
  --lamp-unit N    the unit its lamp answers on: 68 (when not given) or 50
  --quiet          reports nothing of what it receives

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give
"Leica Stand" that port on the serial page of the preferences. Every command is five digits with its parameter
and CR; the stand answers each with the same five digits and what was asked. Its focus, nosepiece (six places),
lamp, auto-lowering, filter wheels 1 (unit 67) and 2 (unit 12) with their shutters, diaphragms 1 (unit 64) and
2 (unit 65) and XY stage (unit 10: 0 to 1,000,000 in both axes; a calibration run takes it to one end, then the
other) follow the commands. A command it does not know is answered "00998". The tests cue it as
tests/support/serial_peer.py describes; its own settings (cue "set"):
  moving N          the focus reports moving to the next N motion queries
  shutter-stuck 1   the shutters stay as they are
  units LIST        the filter units fitted, of 67, 12, 64, 65 (all when not given; "none" for none)
  missing silent    the units not fitted answer nothing (as the units' own answer, 0 fitted, when not given)
  run-seconds S     a calibration run of the stage takes S seconds before it is answered (0 when not given)
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer  # noqa: E402

TRAVEL = 1000000


class Stand:
    def __init__(self, options):
        self.options = options
        self.focus = 0
        self.objective = 1
        self.auto_lower = 0
        self.lamp = 0
        self.wheels = {67: 1, 12: 1}
        self.shutters = {67: 0, 12: 0}
        self.diaphragms = {64: 45, 65: 50}
        self.stage = [200000, 300000]
        self.peer = LinePeer(self.answer, end=b"\r", quiet=options.quiet)

    def setting(self, name, default=0):
        return int(self.peer.settings.get(name, default))

    def fitted(self, unit):
        units = self.peer.settings.get("units", "67,12,64,65")
        return str(unit) in units.split(",")

    def answer(self, line):
        text = line.decode("latin-1")
        code, rest = text[:5], text[5:]
        if len(code) < 5 or not code.isdigit():
            raise KeyError(text)
        unit, what = int(code[:2]), int(code[2:])
        if unit in (67, 12, 64, 65) and not self.fitted(unit) and self.peer.settings.get("missing") == "silent":
            return None
        reply = self.unit(unit, what, rest, code)
        if reply is None:
            return b"00998\r"
        return (code + reply + "\r").encode("latin-1")

    def unit(self, unit, what, rest, code):
        if unit == 50:
            return self.stand(what, rest)
        if unit == 60:
            return self.focus_unit(what, rest)
        if unit == 63:
            return self.nosepiece(what, rest)
        if unit == 68 and self.options.lamp_unit == 68:
            return self.lamp_unit(what, rest, 2, 10)
        if unit in (67, 12):
            return self.filter_unit(unit, what, rest)
        if unit in (64, 65):
            return self.diaphragm(unit, what, rest)
        if unit == 10:
            return self.stage_unit(what, rest)
        return None

    def stand(self, what, rest):
        if what == 13 or what == 30:
            return ""
        if what == 25:
            return self.options.firmware
        if what == 26:
            return None if self.options.no_type else self.options.model
        if what in (14, 15):
            return ""
        if what == 1:
            self.focus = int(rest)
            return ""
        if what == 2:
            self.focus += int(rest)
            return ""
        if what == 8:
            return str(self.focus)
        if self.options.lamp_unit == 50:
            return self.lamp_unit(what, rest, 6, 9)
        return None

    def lamp_unit(self, what, rest, setter, reader):
        if what == setter:
            self.lamp = max(0, min(255, int(rest)))
            return ""
        if what == reader:
            return str(self.lamp)
        return None

    def focus_unit(self, what, rest):
        if what == 2:
            self.focus = int(rest)
            return ""
        if what == 3:
            self.focus += int(rest)
            return ""
        if what in (4, 6):
            return ""
        if what == 10:
            return str(self.focus)
        if what == 11:
            moving = self.setting("moving")
            if moving > 0:
                self.peer.settings["moving"] = str(moving - 1)
            return "0000000" + ("1" if moving > 0 else "0")
        return None

    def nosepiece(self, what, rest):
        if what == 1:
            return "1"
        if what == 2:
            self.objective = int(rest)
            return ""
        if what == 10:
            return str(self.objective)
        if what == 11:
            return "006"
        if what == 12:
            self.auto_lower = int(rest)
            return ""
        if what == 13:
            return str(self.auto_lower)
        return None

    def filter_unit(self, unit, what, rest):
        if not self.fitted(unit):
            return "0" if what == 1 else None
        if what == 1:
            return "1"
        if what == 2:
            self.wheels[unit] = int(rest)
            return ""
        if what == 10:
            return str(self.wheels[unit])
        if what == 12:
            if rest in ("1", "0") and not self.setting("shutter-stuck"):
                self.shutters[unit] = int(rest)
            return ""
        if what == 13:
            return str(self.shutters[unit])
        return None

    def diaphragm(self, unit, what, rest):
        if not self.fitted(unit):
            return "0" if what == 1 else None
        if what == 1:
            return "1"
        if what == 2:
            self.diaphragms[unit] = int(rest)
            return ""
        if what == 10:
            return str(self.diaphragms[unit])
        return None

    def stage_unit(self, what, rest):
        if what == 2:
            x, y = rest.split(" ")
            self.stage = [int(x), int(y)]
            return ""
        if what == 5:
            dx, dy = rest.split(" ")
            self.stage = [self.stage[0] + int(dx), self.stage[1] + int(dy)]
            return ""
        if what in (11, 38):
            time.sleep(float(self.peer.settings.get("run-seconds", "0")))
            self.stage = [0, 0] if what == 11 else [TRAVEL, TRAVEL]
            return ""
        if what in (10, 35, 45, 46):
            return ""
        if what == 16:
            return str(self.stage[0])
        if what == 17:
            return str(self.stage[1])
        return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--model", default="DMRXA")
    parser.add_argument("--firmware", default="V2.41")
    parser.add_argument("--no-type", action="store_true")
    parser.add_argument("--lamp-unit", type=int, default=68, choices=(68, 50))
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float, default=None)
    options = parser.parse_args()
    Stand(options).peer.run(options.seconds)


main()
