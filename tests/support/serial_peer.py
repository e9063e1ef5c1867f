"""What the scripted serial devices of the tests share: the terminal pair they play on and the line settings the
program left on its end."""
import fcntl
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import pty
import termios
import tty

SPEEDS = {getattr(termios, "B%d" % rate): rate for rate in (1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200)}
# The kernel's settings with a rate of any value (struct termios2): a rate without a constant of its own, such as
# 28800, is read there.
TCGETS2 = getattr(termios, "TCGETS2", 0x802C542A)
TERMIOS2_SIZE = 44
TERMIOS2_OSPEED = 40


def open_terminal(link=None):
    """A raw terminal pair: the master the script plays on, and the terminal the program opens. With a link, the
    program is given the link, pointed at the terminal (a new terminal at the same link is an adapter plugged back
    in), and the path is not printed."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    if link is None:
        print("path " + os.ttyname(slave), flush=True)
    else:
        fresh = link + ".new"
        os.symlink(os.ttyname(slave), fresh)
        os.replace(fresh, link)
    return master, slave


def line_speed(fd):
    """The rate the program set on the terminal, in baud."""
    ispeed = termios.tcgetattr(fd)[4]
    if ispeed in SPEEDS:
        return SPEEDS[ispeed]
    try:
        settings = fcntl.ioctl(fd, TCGETS2, bytes(TERMIOS2_SIZE))
    except OSError:
        return ispeed
    return struct.unpack_from("I", settings, TERMIOS2_OSPEED)[0]


def line_settings(fd):
    """"line <baud> <bits><parity><stop> <handshake>" of the terminal as the program set it."""
    iflag, _, cflag, _, _, _, _ = termios.tcgetattr(fd)
    bits = {termios.CS5: 5, termios.CS6: 6, termios.CS7: 7, termios.CS8: 8}[cflag & termios.CSIZE]
    parity = "N" if not cflag & termios.PARENB else ("O" if cflag & termios.PARODD else "E")
    stop = 2 if cflag & termios.CSTOPB else 1
    if cflag & termios.CRTSCTS:
        handshake = "rtscts"
    elif iflag & termios.IXON and iflag & termios.IXOFF:
        handshake = "xonxoff"
    else:
        handshake = "none"
    return "line %s %d%s%d %s" % (line_speed(fd), bits, parity, stop, handshake)


def stty_settings(fd):
    """"stty <settings>": what stty -a reports of the terminal as the program set it, on one line."""
    try:
        report = subprocess.run(["stty", "-a", "-F", os.ttyname(fd)], capture_output=True, text=True, check=False)
    except OSError as error:
        return "stty unavailable: %s" % error
    return "stty " + " ".join(report.stdout.split())


def escape(data):
    """Bytes as the peers report them: printable ASCII as it is, CR as \\r, LF as \\n, the rest as \\xHH."""
    out = []
    for byte in data:
        if byte == 13:
            out.append("\\r")
        elif byte == 10:
            out.append("\\n")
        elif byte == 92:
            out.append("\\\\")
        elif 32 <= byte < 127:
            out.append(chr(byte))
        else:
            out.append("\\x%02X" % byte)
    return "".join(out)


def unescape(text):
    """The bytes of a cue's text, written with the escapes of escape()."""
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


GARBAGE = b"#\x7f~?\x13\r"


class LinkedTerminal:
    """A raw terminal pair behind a link, the path the program is given ("path <link>" is printed), so that the
    line can hang up and come back at the same path, as an adapter pulled out and plugged in again at once. The
    announcement goes before the path."""

    def __init__(self, announcement="path "):
        self.folder = tempfile.mkdtemp(prefix="serial-peer-")
        self.link = os.path.join(self.folder, "line")
        self.master, self.slave = open_terminal(self.link)
        print(announcement + self.link, flush=True)

    def hang_up(self, partial=b""):
        """Writes the partial reply, then the line closes. The new terminal is behind the link before the old one
        closes, so that the program, which opens the line again as soon as it has lost it, finds it there, and
        "hung up" tells that it is."""
        if partial:
            os.write(self.master, partial)
        time.sleep(0.05)
        old = (self.master, self.slave)
        self.master, self.slave = open_terminal(self.link)
        for fd in old:
            os.close(fd)
        try:
            print("hung up", flush=True)
        except BrokenPipeError:
            # A test that reads only the path has closed the other end.
            pass

    def close(self):
        os.close(self.master)
        os.close(self.slave)
        shutil.rmtree(self.folder, ignore_errors=True)


class LinePeer:
    """A device that speaks in lines ending in one character, on a pseudo-terminal.

    Every line it receives is reported as "rx <line>" (escaped, without its end), then answered with what
    answer(line) gives (bytes, sent as they are; None: no answer) unless a cue from the test decides otherwise.
    answer raises KeyError (or fails to read a number) for a line the device does not know: that is reported as "bad <line>" and not
    answered. Cues come one per line on standard input; each is acknowledged with "cued <cue>" once it is in
    force:
      silent [n]        the next n lines (1 when not given) get no answer
      garbage [n]       the next n lines are answered with bytes that mean nothing, ended by the line end
      reply <text>      the next line is answered with text (escapes as escape() writes them) instead
      expect <text>     the next line must be exactly text (escaped, without its end); "bad <line>" when not
      split [n]         the next n answers go out a byte at a time, 30 ms apart
      hangup            the next answer stops halfway (a line without one, at once): the line hangs up (an
                        adapter pulled out mid-reply), and a new terminal is there at once at the same path,
                        answering as before; "hung up" is reported (also by a quiet peer)
      mute / unmute     from now on no line is answered (a device switched off), until unmute
      set <name> <v>    sets a value of the device's own (settings[name] = v) that answer may look at
    A cue that starts with "on <prefix> " waits for a line that begins with the prefix and lets other lines by,
    so that lines already on their way when the cue is given do not take it.
    The first thing it prints is "path <terminal>"; then "line <settings>" and "stty <what stty -a reports>" once,
    when the first bytes arrive.
    A quiet peer reports nothing but its terminal, its cues and its end.
    A device that speaks in frames instead gives split(pending) -> (frame, rest), or None while no frame is whole,
    and show(frame), the text its frames are reported as.
    It stops when its input closes (or on SIGTERM when started by hand), printing "end".
    """

    def __init__(self, answer, end=b"\r", quiet=False, split=None, show=escape):
        self.answer = answer
        self.end = end
        self.split = split or self.split_line
        self.show = show
        self.quiet = quiet
        self.settings = {}
        self.cues = []
        self.terminal = None
        self.muted = False
        self.splitting = 0
        self.hanging = False

    def speed(self):
        """The rate the program has set on its end of the line now."""
        return line_speed(self.terminal)

    def take_cue(self, cue):
        prefix, text = None, cue
        if text.startswith("on "):
            _, prefix, text = text.split(" ", 2)
            prefix = unescape(prefix)
        word, _, rest = text.partition(" ")
        if word in ("mute", "unmute"):
            self.muted = word == "mute"
        elif word in ("silent", "garbage", "split", "hangup"):
            self.cues.extend([(word, None, prefix)] * int(rest or "1"))
        elif word in ("reply", "expect"):
            self.cues.append((word, unescape(rest), prefix))
        elif word == "set":
            name, _, value = rest.partition(" ")
            self.settings[name] = value
        else:
            print("bad cue " + cue, flush=True)
            return
        print("cued " + cue, flush=True)

    def pop_cue(self, line, words):
        """The first cue of those kinds that applies to the line, taken out; None when there is none."""
        for at, (word, text, prefix) in enumerate(self.cues):
            if word in words and (prefix is None or line.startswith(prefix)):
                del self.cues[at]
                return word, text
        return None

    def split_line(self, pending):
        if self.end not in pending:
            return None
        line, rest = pending.split(self.end, 1)
        return line, rest

    def report(self, text):
        if not self.quiet:
            print(text, flush=True)

    def respond(self, line):
        self.report("rx " + self.show(line))
        if self.muted:
            return None
        expected = self.pop_cue(line, ("expect",))
        if expected and line != expected[1]:
            self.report("bad " + self.show(line))
        if self.pop_cue(line, ("split",)):
            self.splitting += 1
        if self.pop_cue(line, ("hangup",)):
            self.hanging = True
        cue = self.pop_cue(line, ("silent", "garbage", "reply"))
        if cue:
            word, text = cue
            if word == "silent":
                return None
            if word == "garbage":
                return GARBAGE
            return text
        try:
            return self.answer(line)
        except (KeyError, ValueError, IndexError):
            if expected is None:
                self.report("bad " + self.show(line))
            return None

    def send(self, master, reply):
        if not self.splitting:
            os.write(master, reply)
            return
        self.splitting -= 1
        for at in range(len(reply)):
            if at:
                time.sleep(0.03)
            os.write(master, reply[at:at + 1])

    def run(self, seconds=None):
        linked = LinkedTerminal()
        master, slave = linked.master, linked.slave
        self.terminal = slave
        pending = b""
        reported = False
        cues = b""
        watching = [master, sys.stdin]
        deadline = time.monotonic() + seconds if seconds else None
        while deadline is None or time.monotonic() < deadline:
            ready, _, _ = select.select(watching, [], [], 0.05)
            if sys.stdin in ready:
                chunk = os.read(sys.stdin.fileno(), 4096)
                if not chunk:
                    # What the program wrote before the input closed is still taken, then the peer stops.
                    watching = [master]
                    continue
                cues += chunk
                while b"\n" in cues:
                    cue, cues = cues.split(b"\n", 1)
                    self.take_cue(cue.decode("latin-1").strip())
                continue
            if master not in ready:
                if sys.stdin not in watching:
                    break
                continue
            try:
                pending += os.read(master, 4096)
            except OSError:
                # The program's end is closed (it re-opens the line after a hang-up): nothing to read until then.
                time.sleep(0.01)
                continue
            if not reported and not self.quiet:
                print(line_settings(slave), flush=True)
                print(stty_settings(slave), flush=True)
                reported = True
            while True:
                whole = self.split(pending)
                if whole is None:
                    break
                line, pending = whole
                reply = self.respond(line)
                if self.hanging:
                    # Half the reply, then the line hangs up.
                    self.hanging = False
                    linked.hang_up((reply or b"")[:len(reply or b"") // 2])
                    master, slave = linked.master, linked.slave
                    self.terminal = slave
                    watching[0] = master
                    pending = b""
                    break
                if reply:
                    self.send(master, reply)
        print("end", flush=True)
        linked.close()
