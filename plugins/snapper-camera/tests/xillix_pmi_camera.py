#!/usr/bin/env python3
"""A Xillix PMI camera on the serial line of a Snapper board, on a pseudo-terminal: for the tests, and by hand.

Usage: xillix_pmi_camera.py [--ccd N] [--bits 10|12] [--interface N] [--quiet] [--seconds N]
  --ccd N        the sensor type the information block reports (0 when not given)
  --bits N       12 (the default) or 10: the camera's data width
  --interface N  the interface type the information block reports (0 when not given)
  --quiet        reports nothing of what it receives

Started by hand it prints "path <terminal>"; start the program with QUORVEX_SNAPPER_BOARDS=dig16=<terminal> and
pick the Xillix PMI camera on the DIG-16 grabber. The line runs at 9600 baud, 8 data bits, no parity, 2 stop bits.
Every message is 14 bytes, reported as "rx" and its bytes in hex; each is acknowledged with the byte 'a' and
answered with 15 bytes whose last is a status: 13 zero bytes and 4 ask for the information block (status 2), 13
zero bytes and 6 for the temperature counts in bytes 8 and 9 (status 2; cue "set counts N"), anything else is the
control block (status 1). The default gain and offset the information block gives are 1700 and 975. The tests cue
it as tests/support/serial_peer.py describes ("reply" replaces the acknowledgement and the answer together).
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinePeer  # noqa: E402

MESSAGE = 14
DEFAULT_GAIN = 1700
DEFAULT_OFFSET = 975


def information(options):
    block = bytearray(MESSAGE)
    block[2] = (options.ccd & 0x0F) << 4
    block[3] = 1 if options.bits == 12 else 0
    block[4] = options.interface
    gain, offset = 4095 - DEFAULT_GAIN, 4095 - DEFAULT_OFFSET
    block[5] = gain >> 4
    block[6] = ((gain & 0x0F) << 4) | (offset >> 8)
    block[7] = offset & 0xFF
    return block


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ccd", type=int, default=0)
    parser.add_argument("--bits", type=int, default=12)
    parser.add_argument("--interface", type=int, default=0)
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--seconds", type=float)
    options = parser.parse_args()
    peer = None

    def answer(message):
        request = message[:13] == bytes(13)
        if request and message[13] == 4:
            return b"a" + bytes(information(options)) + b"\x02"
        if request and message[13] == 6:
            counts = int(peer.settings.get("counts", "0"))
            reply = bytearray(MESSAGE)
            reply[8] = counts & 0xFF
            reply[9] = (counts >> 8) & 0x0F
            return b"a" + bytes(reply) + b"\x02"
        return b"a" + bytes(MESSAGE) + b"\x01"

    def split(pending):
        if len(pending) < MESSAGE:
            return None
        return pending[:MESSAGE], pending[MESSAGE:]

    peer = LinePeer(answer, quiet=options.quiet, split=split, show=lambda frame: frame.hex())
    peer.run(options.seconds)


if __name__ == "__main__":
    main()
