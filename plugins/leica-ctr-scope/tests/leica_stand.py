#!/usr/bin/env python3
"""A Leica CTR stand on a pseudo-terminal: for the tests, and by hand as an emulator for the program.

Usage: leica_stand.py [--rate N] [--model TEXT] [--step MICROMETRES] [--units LIST] [--refuse-switch] [--quiet]
                      [--seconds N]
  --rate N          the rate the stand talks at when it starts (19200, as stands ship, when not given); it answers
                    only while the program's end of the line is at that rate
  --model TEXT      the stand's model text ("DM6000B" when not given)
  --step U          the focus step size it reports, in micrometres (0.0153 when not given)
  --units LIST      the units fitted besides the stand (70) and its focus (71), by number, comma-separated
                    (77,78,83,84,85 as on a DM6000 when not given); a command to a unit not fitted is answered
                    with the unit's error 100 (unknown command)
  --refuse-switch   the stand refuses to change its rate ("70022 576 0")
  --ignores LIST    commands (numbers, comma-separated) the stand never answers, such as 70023
  --contrast-mask M the stand's sixteen-character mask of contrast modes, code 15 first (codes 0, 1 and 10 when
                    not given)
  --nosepiece TEXT  its nosepiece's identification ("CODED" in it: a coded nosepiece that cannot be moved)
  --objectives N    the objectives it reports (6 when not given)
  --quiet           reports nothing of what it receives

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SERIAL_PORTS=<terminal> and give
"Leica CTR Stand" that port on the serial page of the preferences. Every command is a five-digit number (unit x
1000 + function) with its parameters; the stand echoes the number before its answer. At "70022 576 0" it answers at
its old rate and talks at 57600 from then on. Its focus drive (unit 71) goes where it is told at once, and so do its
turrets (78: 5 positions, 79: 3, 82: 6, 85: 4; the fluorescence turret's "78025 4" and "78025 2" are its dazzle
protection, "78025 1" and "78025 0" its shutter, which answers nothing when told the state it has), its nosepiece
(76), lamp (77: 0 to 2550), light path (80), contrast mode (70028, 70029) and XY stage (72 and 73: 1000000 by
750000 units of 0.1 micrometres, standing at 250000, 180000), the two shutters
of its shutter unit (77), its condenser parts (81, 98), its diaphragms (83, 84: 10 to 90) and its FIM (95). The tests
cue it as tests/support/serial_peer.py describes; its own settings (cue "set"):
  mute 1          the stand answers nothing, at any rate; each line it leaves so is reported as "unanswered <line>"
  delay S         the stand answers each line S seconds after it came (a stand that answers slowly)
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer, stty_settings  # noqa: E402


# The constant answers of each unit by function: the counts of the turrets and the ranges of the diaphragms, as
# the DM4000-class stands (27, 28, 30, 32) and the CTR stands (29, 30, 27 of unit 85) ask them.
CONSTANTS = {
    78: {32: 5},
    79: {32: 3},
    82: {30: 6},
    85: {30: 4, 27: 4},
    83: {27: 90, 28: 10, 29: 90, 30: 10},
    84: {27: 90, 28: 10, 29: 90, 30: 10},
    81: {},
    98: {},
    95: {},
}


class Unit:
    """A motorised unit: its position (value, state) set with function 22 and read with 23."""

    def __init__(self, number):
        self.number = number
        self.position = {79: 3, 83: 50, 84: 50, 95: 5}.get(number, 1)
        self.shutter = 0
        self.fim = {}

    def answer(self, function, parameters):
        if function in (1, 2):
            return "unit %d" % self.number if function == 1 else "1.0%d" % (self.number % 10)
        if function == 22:
            self.position = int(parameters[0])
            return ""
        if function == 23:
            return str(self.position)
        return str(CONSTANTS[self.number][function])


class Stand:
    def __init__(self, options):
        self.rate = options.rate
        self.model = options.model
        self.step = options.step
        self.refuse_switch = options.refuse_switch
        self.ignores = {int(n) for n in options.ignores.split(",") if n}
        self.units_fitted = {int(n): Unit(int(n)) for n in options.units.split(",") if n}
        self.shutters = [0, 0]
        self.focus = 0
        self.reference = 0
        self.stand = {"objective": 1, "lamp": 1275, "lowering": 0, "path": 1, "contrast": 0, "manual": 1}
        self.peer = None
        self.speed_seen = None
        self.units = {
            70001: lambda p: self.model,
            70002: lambda p: "1.40",
            70022: self.switch,
            70023: lambda p: "",
            71001: lambda p: "DM-Z",
            71002: lambda p: "2.10",
            71021: lambda p: "",
            71022: self.focus_to,
            71023: lambda p: str(self.focus),
            71024: lambda p: self.focus_to([self.focus + int(p[0])]),
            71025: self.run,
            71029: lambda p: str(self.reference),
            71038: self.take_reference,
            71042: lambda p: self.step,
            70005: lambda p: self.store("manual", p),
            70006: lambda p: "1",
            70026: lambda p: options.contrast_mask,
            70028: lambda p: str(self.stand["contrast"]),
            70029: lambda p: self.store("contrast", p),
            76001: lambda p: options.nosepiece,
            76002: lambda p: "1.00",
            76022: lambda p: self.store("objective", p),
            76023: lambda p: str(self.stand["objective"]),
            76025: lambda p: self.store("lowering", p),
            76026: lambda p: str(self.stand["lowering"]),
            76031: lambda p: "1 %d" % options.objectives,
            77001: lambda p: "LAMP",
            77002: lambda p: "1.00",
            77020: lambda p: self.store("lamp", p),
            77021: lambda p: str(self.stand["lamp"]),
            77024: lambda p: "2550",
            80001: lambda p: "LIGHT PATH",
            80002: lambda p: "1.00",
            80022: lambda p: self.store("path", p),
            80023: lambda p: str(self.stand["path"]),
            72034: lambda p: "0.1",
        }
        self.stage = {"X": [250000, 1000000], "Y": [180000, 750000]}
        for unit, axis in ((72000, "X"), (73000, "Y")):
            self.units.update({
                unit + 20: lambda p: "",
                unit + 21: lambda p: "",
                unit + 22: lambda p, a=axis: self.stage_to(a, int(p[0])),
                unit + 23: lambda p, a=axis: str(self.stage[a][0]),
                unit + 24: lambda p, a=axis: self.stage_to(a, self.stage[a][0] + int(p[0])),
                unit + 25: lambda p: str(int(p[0])) and "",
                unit + 29: lambda p, a=axis: str(self.stage[a][1]),
            })

    def stage_to(self, axis, place):
        self.stage[axis][0] = max(0, min(self.stage[axis][1], place))
        return ""

    def store(self, name, parameters):
        self.stand[name] = int(parameters[0])
        return ""

    def switch(self, parameters):
        if self.refuse_switch or parameters != ["576", "0"]:
            return None
        self.rate = 57600
        return ""

    def focus_to(self, parameters):
        self.focus = int(parameters[0])
        return ""

    def run(self, parameters):
        """A run at a speed: the drive stops at once here, where it stands."""
        int(parameters[0])
        return ""

    def take_reference(self, parameters):
        self.reference = self.focus
        return ""

    def unit(self, number, parameters):
        """A command to one of the units; None when the unit is not fitted (or not there at all)."""
        unit = self.units_fitted.get(number // 1000)
        if unit is None:
            return None
        function = number % 1000
        if number == 77032:
            self.shutters[int(parameters[0])] = int(parameters[1])
            return ""
        if number == 77033:
            return "%d %d" % tuple(self.shutters)
        if number == 78025 and parameters[0] in ("0", "1"):
            if int(parameters[0]) == unit.shutter:
                return False
            unit.shutter = int(parameters[0])
            return ""
        if number == 78025:
            return ""
        if number == 78026:
            return str(unit.shutter)
        if number == 78034:
            turret = int(parameters[0])
            return "%d 2 %d" % (turret, self.units_fitted[95].position if 95 in self.units_fitted else 0)
        if number == 95022:
            unit.position = int(parameters[0])
            return ""
        return unit.answer(function, parameters)

    def answer(self, line):
        speed = self.peer.speed()
        if speed != self.speed_seen:
            # What stty -a says of the program's end whenever the program has set another rate.
            self.speed_seen = speed
            self.peer.report(stty_settings(self.peer.terminal))
        if self.peer.settings.get("mute") == "1":
            self.peer.report("unanswered " + line.decode("latin-1"))
            return None
        if speed != self.rate:
            return None
        time.sleep(float(self.peer.settings.get("delay", "0")))
        words = line.decode("latin-1").split()
        number = int(words[0])
        if number in self.ignores:
            return None
        if number in self.units:
            result = self.units[number](words[1:])
        else:
            result = self.unit(number, words[1:])
            if result is None:
                # The stand's error: the unit and 100 (a command it does not know).
                return ("%02d100\r" % (number // 1000)).encode("latin-1")
        if result is False:
            return None
        if result is None:
            # The stand's error: the unit and 102 (a parameter it does not take).
            return ("%02d102\r" % (number // 1000)).encode("latin-1")
        text = "%05d" % number + (" " + result if result else "")
        return (text + "\r").encode("latin-1")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rate", type=int, default=19200)
    parser.add_argument("--model", default="DM6000B")
    parser.add_argument("--step", default="0.0153")
    parser.add_argument("--units", default="77,78,83,84,85")
    parser.add_argument("--refuse-switch", action="store_true")
    parser.add_argument("--ignores", default="")
    parser.add_argument("--contrast-mask", default="0000010000000011")
    parser.add_argument("--nosepiece", default="NOSEPIECE")
    parser.add_argument("--objectives", type=int, default=6)
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float)
    options = parser.parse_args()
    stand = Stand(options)
    peer = LinePeer(stand.answer, quiet=options.quiet)
    stand.peer = peer
    peer.run(options.seconds)


if __name__ == "__main__":
    main()
