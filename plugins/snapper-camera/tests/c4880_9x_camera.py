#!/usr/bin/env python3
"""A C4880-9x or C4880-0x cooled camera on the serial line of a Snapper DIG-16 board, on a pseudo-terminal: for the
tests, and by hand.

Usage: c4880_9x_camera.py [--rom TEXT] [--no-rom] [--quiet] [--seconds N]

As hamamatsu_camera.py (started by hand it prints "path <terminal>"; start the program with
QUORVEX_SNAPPER_BOARDS=dig16=<terminal> and pick "Hamamatsu C4880-9x" or "Hamamatsu C4880-0x" on the DIG-16
grabber), and besides: commands are echoed only until "RES N" (and again after "RES Y"); queries are always
answered, "?TMP" with "TMP" and the sensor's temperature (-30.5; cue "set tmp T"); "CAN" is answered with "END",
or with 100 lines of "BUSY" and no "END" once cued "set end none"; blank lines get no answer.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hamamatsu_camera import options_of, serve  # noqa: E402


def cooled(text, peer):
    if text == "":
        return b""
    if text == "?TMP":
        return ("TMP" + peer.settings.get("tmp", "-30.5") + "\r").encode()
    if text.startswith("?"):
        return None
    if text == "RES N":
        peer.settings["replies"] = "off"
    elif text == "RES Y":
        peer.settings.pop("replies", None)
    if text == "CAN":
        return b"BUSY\r" * 100 if peer.settings.get("end") == "none" else b"END\r"
    return b"" if peer.settings.get("replies") == "off" else None


if __name__ == "__main__":
    serve(options_of(), cooled)
