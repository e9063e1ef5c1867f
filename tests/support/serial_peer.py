"""What the scripted serial devices of the tests share: the terminal pair they play on and the line settings the
program left on its end."""
import os
import pty
import termios
import tty

SPEEDS = {getattr(termios, "B%d" % rate): rate for rate in (1200, 2400, 4800, 9600, 19200, 38400, 57600)}


def open_terminal():
    """A raw terminal pair: the master the script plays on, and the terminal the program opens."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    print("path " + os.ttyname(slave), flush=True)
    return master, slave


def line_settings(fd):
    """"line <baud> <bits><parity><stop> <handshake>" of the terminal as the program set it."""
    iflag, _, cflag, _, ispeed, _, _ = termios.tcgetattr(fd)
    bits = {termios.CS5: 5, termios.CS6: 6, termios.CS7: 7, termios.CS8: 8}[cflag & termios.CSIZE]
    parity = "N" if not cflag & termios.PARENB else ("O" if cflag & termios.PARODD else "E")
    stop = 2 if cflag & termios.CSTOPB else 1
    if cflag & termios.CRTSCTS:
        handshake = "rtscts"
    elif iflag & termios.IXON and iflag & termios.IXOFF:
        handshake = "xonxoff"
    else:
        handshake = "none"
    return "line %s %d%s%d %s" % (SPEEDS.get(ispeed, ispeed), bits, parity, stop, handshake)
