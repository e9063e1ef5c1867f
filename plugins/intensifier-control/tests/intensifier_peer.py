#!/usr/bin/env python3
"""An image intensifier on a pseudo-terminal, for the tests.

Usage: intensifier_peer.py <mode> [<status answer>...]
  answer   acknowledges every command with 6 and answers STATUS with 6, STX, "1:<sensitivity code>:<high voltage
           state>:<bias>" and ETX from what it was last sent (code 1, state 1 (off) and bias 0 at first)
  nak      acknowledges REMOTE, and answers every other command with 21 alone
  silent   reads everything and answers nothing
  late     as silent for the first REMOTE (a device switched on after start-up), then as answer

The status answers, when given, are used in turn for the STATUS commands that follow start-up (the first REMOTE),
before the answers of the mode: "quiet" answers nothing, "cut" sends 6, STX and "1:128", then the rest of a
status 0.3 s later, "flood" sends 6 and then 600 digits without a pause, "hangup" sends half a status and then
hangs the line up, which comes back at the same path at once ("hung up" is printed), and anything else is the
hexadecimal bytes to send (the acknowledge included).

Prints "path <terminal>" first, then for every framed command received "rx <text between STX and ETX>", preceded
once by "line <baud> <bits><parity><stop> <handshake>" with the terminal's settings as the program left them, and
"bad <bytes>" for anything that is not a framed command of the intensifier. Stops when its input closes (or after
a minute), printing "end".
"""
import os
import re
import select
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinkedTerminal, line_settings  # noqa: E402

STX, ETX, ACK, NAK = 2, 3, 6, 21
COMMANDS = re.compile(
    r"(REMOTE:[0-2]|SENSITIVITY:\d+|HVON|HVOFF|Bias:\d+|BIASMODE:\d+|GATE:\d+|ILLUMINATION:\d+|ASC:\d+|STATUS)$")


class Intensifier:
    def __init__(self, mode, answers):
        self.mode = mode
        self.answers = answers
        self.started = False
        self.asked = False
        self.code, self.state, self.bias = 1, 1, 0
        self.later = []
        self.hanging = False

    def status(self):
        return bytes([ACK, STX]) + ("1:%d:%d:%d" % (self.code, self.state, self.bias)).encode() + bytes([ETX])

    def answer(self, text):
        if self.mode == "silent":
            return b""
        keyword, _, value = text.partition(":")
        if self.mode == "late" and not self.asked:
            self.asked = True
            return b""
        if keyword == "REMOTE":
            self.started = True
            return bytes([ACK])
        if self.mode == "nak":
            return bytes([NAK])
        if keyword == "SENSITIVITY":
            self.code = int(value)
        elif keyword in ("HVON", "HVOFF"):
            self.state = 0 if keyword == "HVON" else 1
        elif keyword == "Bias":
            self.bias = int(value)
        if keyword != "STATUS":
            return bytes([ACK])
        if not self.answers:
            return self.status()
        scripted = self.answers.pop(0)
        if scripted == "quiet":
            return b""
        if scripted == "cut":
            self.later.append((time.monotonic() + 0.3, b":0:1" + bytes([ETX])))
            return bytes([ACK, STX]) + b"1:128"
        if scripted == "hangup":
            self.hanging = True
            return self.status()
        if scripted == "flood":
            return bytes([ACK]) + b"1" * 600
        return bytes.fromhex(scripted)


def main():
    device = Intensifier(sys.argv[1], sys.argv[2:])
    line = LinkedTerminal()
    pending = b""
    reported = False
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        ready, _, _ = select.select([line.master, sys.stdin], [], [], 0.02)
        now = time.monotonic()
        while device.later and device.later[0][0] <= now:
            os.write(line.master, device.later.pop(0)[1])
        if sys.stdin in ready and not os.read(sys.stdin.fileno(), 64):
            break
        if line.master not in ready:
            continue
        pending += os.read(line.master, 256)
        if not reported:
            print(line_settings(line.slave), flush=True)
            reported = True
        while pending:
            if pending[0] != STX:
                end = pending.find(bytes([STX]))
                end = len(pending) if end < 0 else end
                print("bad " + " ".join(str(b) for b in pending[:end]), flush=True)
                pending = pending[end:]
                continue
            end = pending.find(bytes([ETX]))
            if end < 0:
                break
            text, pending = pending[1:end].decode("latin-1"), pending[end + 1:]
            print("rx " + text, flush=True)
            if not COMMANDS.match(text):
                print("bad " + text, flush=True)
                continue
            reply = device.answer(text)
            if device.hanging:
                device.hanging = False
                line.hang_up(reply[:len(reply) // 2])
                pending = b""
                break
            if reply:
                os.write(line.master, reply)
    print("end", flush=True)
    line.close()


main()
