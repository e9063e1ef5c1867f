#!/usr/bin/env python3
"""A Dage camera controller on a pseudo-terminal, for the tests.

Usage: dage_peer.py <mode>
  answer   acknowledges every command; a read answers 6, 22 and the exposure code last set (310 at first)
  noack    as answer, but a read is answered without the acknowledge (21 in its place)
  badcode  as answer, but a read's high byte is 7, which no exposure code has
  silent   reads everything and answers nothing
  late     as silent for the first two messages (the start-up's presence check and shutter mode), then as answer
  junk     answers every message with four bytes that mean nothing (42 19 254 9)
  hangup   as answer, but the first message after the start-up's four gets half its answer, and then the line
           hangs up and comes back at the same path at once ("hung up" is printed)

Prints "path <terminal>" first, then for every four bytes received "rx <b0> <b1> <b2> <b3>", preceded once by
"line <baud> <bits><parity><stop> <handshake>" with the terminal's settings as the program left them, and
"bad <bytes>" for anything that is not a command of the controller. Stops when its input closes (or after a
minute), printing "end".
"""
import os
import select
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinkedTerminal, line_settings  # noqa: E402

def valid(message):
    kind, register, low, high = message
    if kind == 5:
        return register == 22 and low == 255 and high == 255
    if kind == 83:
        return (register == 22 and high <= 2) or (register in (12, 24) and high == 0)
    return False


def main():
    mode = sys.argv[1]
    line = LinkedTerminal()
    code = 310
    pending = b""
    reported = False
    received = 0
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        ready, _, _ = select.select([line.master, sys.stdin], [], [], 0.05)
        if sys.stdin in ready and not os.read(sys.stdin.fileno(), 64):
            break
        if line.master not in ready:
            continue
        pending += os.read(line.master, 256)
        if not reported:
            print(line_settings(line.slave), flush=True)
            reported = True
        while len(pending) >= 4:
            message, pending = pending[:4], pending[4:]
            print("rx " + " ".join(str(b) for b in message), flush=True)
            if not valid(message):
                print("bad " + " ".join(str(b) for b in message), flush=True)
                continue
            received += 1
            if mode == "silent" or (mode == "late" and received <= 2):
                continue
            kind, register, low, high = message
            if mode == "junk":
                reply = bytes([42, 19, 254, 9])
            elif kind == 83:
                if register == 22:
                    code = low + 256 * high
                reply = bytes([6, register, 0, 0])
            elif mode == "noack":
                reply = bytes([21, 22, code & 255, code >> 8])
            elif mode == "badcode":
                reply = bytes([6, 22, code & 255, 7])
            else:
                reply = bytes([6, 22, code & 255, code >> 8])
            if mode == "hangup" and received == 5:
                line.hang_up(reply[:2])
                pending = b""
                break
            os.write(line.master, reply)
    print("end", flush=True)
    line.close()


main()
