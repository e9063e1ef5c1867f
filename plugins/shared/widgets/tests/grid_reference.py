#!/usr/bin/env python3
"""The graph panes' grid maths worked out independently: prints one line a case,
'interval <range> <result>', 'adjust <min> <max> <new min> <new max> <interval>' and
'round <value> <up> <base> <result>', for the tests to compare with the panes (5 grid lines, base 10)."""
import math

LINES, BASE = 5, 10.0


def interval(span):
    raw = span / LINES
    magnitude = BASE ** math.floor(math.log(raw) / math.log(BASE))
    best = magnitude
    for k in (2, 5, 10):
        if abs(magnitude * k - raw) < abs(best - raw):
            best = magnitude * k
    return best


def outward(m, big_m, i):
    r, s = math.fmod(abs(m), i), math.fmod(abs(big_m), i)
    low = m - (i - r) if m < 0 else (m - r if m > 0 else m)
    high = big_m + s if big_m < 0 else (big_m + (i - s) if big_m > 0 else big_m)
    return low, high


def adjust(m, big_m):
    i = interval(big_m - m)
    low, high = outward(m, big_m, i)
    j = interval(high - low)
    if j != i:
        low, high = outward(m, big_m, j)
    return low, high, interval(high - low)


def round_to(v, up, base):
    scale = 1.0
    while base <= 1:
        base, v, scale = base * 2, v * 2, scale * 2
    negative = v < 0
    v = abs(v)
    if v == 0:
        return base if up else -base
    step = base ** math.floor(math.log(v) / math.log(base))
    if step == 1:
        return 0.0 if negative == up else (-base if negative else base)
    q = math.floor(v / step) + (1 if up != negative else 0)
    return (-q * step if negative else q * step) / scale


for span in (10, 7, 7.5, 0.25, 40, 3000, 0.7):
    print("interval", repr(float(span)), repr(interval(span)))
for m, big_m in ((0.3, 9.7), (2, 10), (0.01, 0.37), (-3, 7), (-0.37, -0.01), (13, 97)):
    print("adjust", repr(float(m)), repr(float(big_m)), *map(repr, adjust(m, big_m)))
for v, up, base in ((37, 1, 10), (37, 0, 10), (-37, 1, 10), (-37, 0, 10), (0, 1, 10), (5, 0, 10), (3.3, 1, 0.5),
                    (250, 1, 2)):
    print("round", repr(float(v)), up, repr(float(base)), repr(float(round_to(v, up, base))))
