#!/usr/bin/env python3
"""A Hamamatsu camera on the serial line of a Snapper board, on a pseudo-terminal: for the tests, and by hand.

Usage: hamamatsu_camera.py [--rom TEXT] [--no-rom] [--quiet] [--seconds N]
  --rom TEXT   the firmware version "?ROM" answers (2.10a when not given)
  --no-rom     "?ROM" gets an error reply ("E1"); "?VER" answers the version instead
  --quiet      reports nothing of what it receives

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SNAPPER_BOARDS=dig16=<terminal> and
pick a Hamamatsu camera on the DIG-16 grabber. Every command is echoed as it came, queries are answered with their
echo prefix and the value: "?ROM" and "?VER" with "ROM " or "VER " and the version, "?CAI I" and "?CAI S" with
"CAI I " or "CAI S " and the data bits of the readout (10 and 12; cue "set cai-i N" or "set cai-s N"). The tests
cue it as tests/support/serial_peer.py describes.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer  # noqa: E402


def options_of(parser=None):
    """The options every Hamamatsu camera script takes, parsed."""
    parser = parser or argparse.ArgumentParser()
    parser.add_argument("--rom", default="2.10a")
    parser.add_argument("--no-rom", action="store_true")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float)
    return parser.parse_args()


def serve(options, model=None):
    """Plays the camera: model(text, peer), when given, answers first; None leaves the line to the base."""
    peer = None

    def answer(line):
        text = line.decode("latin-1")
        if model:
            special = model(text, peer)
            if special is not None:
                return special
        if text == "?ROM":
            return b"E1\r" if options.no_rom else ("ROM " + options.rom + "\r").encode()
        if text == "?VER":
            return ("VER " + options.rom + "\r").encode()
        if text in ("?CAI I", "?CAI S"):
            bits = peer.settings.get("cai-" + text[-1].lower(), "10" if text[-1] == "I" else "12")
            return (text[1:] + " " + bits + "\r").encode()
        return line + b"\r"

    peer = LinePeer(answer, quiet=options.quiet)
    peer.run(options.seconds)


def main():
    serve(options_of())


if __name__ == "__main__":
    main()
