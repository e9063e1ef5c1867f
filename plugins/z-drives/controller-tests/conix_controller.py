#!/usr/bin/env python3
"""A scripted Conix focus controller on the far side of a pseudo-terminal, for the drive's tests.

Usage: conix_controller.py LOG REPLY...

Prints the terminal's path on its first line and then plays the controller: every command line (ended by CR) is
answered with the next REPLY, written as a Python string literal (':A 123.4\\r'); '-' answers nothing, a
reply starting with '@<seconds>:' is sent after that pause, and one starting with 'hangup:' is cut off halfway: the
line hangs up and comes back at the same path at once. Each command is appended to LOG as one line: 'ESC '
when an escape byte came before it since the last command, then the command's text. Ends after the last reply,
or after twenty seconds without a byte.
"""
import ast
import os
import select
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/support"))
from serial_peer import LinkedTerminal  # noqa: E402


def main():
    log_path, replies = sys.argv[1], [ast.literal_eval(r) if r != '-' else None for r in sys.argv[2:]]
    line = LinkedTerminal(announcement='')
    pending, escaped, quiet_since = b'', False, None
    with open(log_path, 'w') as log:
        while replies:
            ready, _, _ = select.select([line.master], [], [], 0.05)
            if not ready:
                quiet_since = quiet_since or time.monotonic()
                if time.monotonic() - quiet_since > 20:
                    return
                continue
            quiet_since = None
            try:
                data = os.read(line.master, 4096)
            except OSError:
                return
            for byte in data:
                if byte == 27:
                    escaped = True
                elif byte == 13:
                    log.write(('ESC ' if escaped else '') + pending.decode('latin-1') + '\n')
                    log.flush()
                    pending, escaped = b'', False
                    answer(line, replies.pop(0))
                    if not replies:
                        break
                else:
                    pending += bytes([byte])
        time.sleep(0.5)
    line.close()


def answer(line, reply):
    if reply is None:
        return
    if reply.startswith('hangup:'):
        cut = reply[len('hangup:'):]
        line.hang_up(cut[:len(cut) // 2].encode('latin-1'))
        return
    if reply.startswith('@'):
        pause, reply = reply[1:].split(':', 1)
        time.sleep(float(pause))
    os.write(line.master, reply.encode('latin-1'))


if __name__ == '__main__':
    main()
