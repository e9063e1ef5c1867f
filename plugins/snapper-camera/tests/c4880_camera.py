#!/usr/bin/env python3
"""A C4880 camera on the serial line of a Snapper DIG-16 board, on a pseudo-terminal: for the tests, and by hand.

Usage: c4880_camera.py [--rom TEXT] [--no-rom] [--quiet] [--seconds N]

As hamamatsu_camera.py (started by hand it prints "path <terminal>"; start the program with
QUORVEX_SNAPPER_BOARDS=dig16=<terminal> and pick "Hamamatsu C4880" on the DIG-16 grabber), and besides: blank
lines (the two CRs that wake the camera) get no answer, "MON" starts the output, and "CAN" while it runs is
answered with its echo and then "OK", the line the camera sends once its output has stopped; "CAN" without output
gets no answer.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hamamatsu_camera import options_of, serve  # noqa: E402


def c4880(text, peer):
    if text == "":
        return b""
    if text == "MON":
        peer.settings["output"] = "on"
    if text == "CAN":
        running = peer.settings.pop("output", None)
        return b"CAN\rOK\r" if running else b""
    return None


if __name__ == "__main__":
    serve(options_of(), c4880)
