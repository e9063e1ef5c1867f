#!/usr/bin/env python3
"""A scripted Conix focus controller on the far side of a pseudo-terminal, for the drive's tests.

Usage: conix_controller.py LOG REPLY...

Prints the terminal's path on its first line and then plays the controller: every command line (ended by CR) is
answered with the next REPLY, written as a Python string literal (':A 123.4\\r'); '-' answers nothing, and a
reply starting with '@<seconds>:' is sent after that pause. Each command is appended to LOG as one line: 'ESC '
when an escape byte came before it since the last command, then the command's text. Ends after the last reply,
or after twenty seconds without a byte.
"""
import ast
import os
import select
import sys
import time
import tty


def main():
    log_path, replies = sys.argv[1], [ast.literal_eval(r) if r != '-' else None for r in sys.argv[2:]]
    master, slave = os.openpty()
    tty.setraw(master)
    print(os.ttyname(slave), flush=True)
    pending, escaped, quiet_since = b'', False, None
    with open(log_path, 'w') as log:
        while replies:
            ready, _, _ = select.select([master], [], [], 0.05)
            if not ready:
                quiet_since = quiet_since or time.monotonic()
                if time.monotonic() - quiet_since > 20:
                    return
                continue
            quiet_since = None
            try:
                data = os.read(master, 4096)
            except OSError:
                return
            for byte in data:
                if byte == 27:
                    escaped = True
                elif byte == 13:
                    log.write(('ESC ' if escaped else '') + pending.decode('latin-1') + '\n')
                    log.flush()
                    pending, escaped = b'', False
                    answer(master, replies.pop(0))
                    if not replies:
                        break
                else:
                    pending += bytes([byte])
        time.sleep(0.5)


def answer(master, reply):
    if reply is None:
        return
    if reply.startswith('@'):
        pause, reply = reply[1:].split(':', 1)
        time.sleep(float(pause))
    os.write(master, reply.encode('latin-1'))


if __name__ == '__main__':
    main()
