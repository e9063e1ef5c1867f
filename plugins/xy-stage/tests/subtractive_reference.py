#!/usr/bin/env python3
"""An independent reference for the route ordering's random sources.

Usage: subtractive_reference.py <count>
Prints <count> draws of Knuth's subtractive generator restarted with seed -1, each rounded to single precision
and shown as its 32-bit pattern in hex, then <count> bits of the 32-bit shift register (taps 17, 4, 1, 0) that
starts at 111, as one line of 0s and 1s.
"""
import struct
import sys

MBIG = 1000000000
MSEED = 161803398


def subtractive(seed):
    """Yields the generator's draws as the integers before scaling."""
    table = [0] * 56
    mj = (MSEED - abs(seed)) % MBIG
    table[55] = mj
    mk = 1
    for i in range(1, 55):
        ii = (21 * i) % 55
        table[ii] = mk
        mk = (mj - mk) % MBIG
        mj = table[ii]
    for _ in range(4):
        for i in range(1, 56):
            table[i] = (table[i] - table[1 + (i + 30) % 55]) % MBIG
    inext, inextp = 0, 31
    while True:
        inext = inext % 55 + 1
        inextp = inextp % 55 + 1
        mj = (table[inext] - table[inextp]) % MBIG
        table[inext] = mj
        yield mj


def single(value):
    return struct.unpack(">I", struct.pack(">f", value))[0]


def main():
    count = int(sys.argv[1])
    draws = subtractive(-1)
    for _ in range(count):
        print("%08x" % single(next(draws) * 1e-9))
    register, bits = 111, []
    for _ in range(count):
        bit = ((register >> 17) ^ (register >> 4) ^ (register >> 1) ^ register) & 1
        register = ((register << 1) & 0xFFFFFFFF) | bit
        bits.append(str(bit))
    print("".join(bits))


if __name__ == "__main__":
    main()
