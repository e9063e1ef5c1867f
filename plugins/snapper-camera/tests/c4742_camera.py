#!/usr/bin/env python3
"""A C4742-95 camera (or its colour version, or an ORCA-ER) on the serial line of a Snapper DIG-16 board, on a
pseudo-terminal: for the tests, and by hand.

Usage: c4742_camera.py [--rom TEXT] [--no-rom] [--quiet] [--seconds N]

As hamamatsu_camera.py (started by hand it prints "path <terminal>"; start the program with
QUORVEX_SNAPPER_BOARDS=dig16=<terminal> and pick "Hamamatsu C4742-95" on the DIG-16 grabber), and besides:
"?CAI B" is answered with "CAI B " and the largest binning (8; cue "set cai-b N"); the slow-scan data width is 10
bits unless cued.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hamamatsu_camera import options_of, serve  # noqa: E402


def c4742(text, peer):
    if text == "":
        return b""
    if text == "?CAI B":
        return ("CAI B " + peer.settings.get("cai-b", "8") + "\r").encode()
    if text == "?CAI S" and "cai-s" not in peer.settings:
        return b"CAI S 10\r"
    return None


if __name__ == "__main__":
    serve(options_of(), c4742)
