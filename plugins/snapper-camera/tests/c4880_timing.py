#!/usr/bin/env python3
"""The C4880's readout model, written out on its own to check the plug-in's: for each line of standard input
"exposure top height width binning speed" it prints "frames lines period-in-microseconds"."""
import math
import sys

G = 7
GROUP = 0.0757
SKIP = 0.0012


def skip(groups, lines):
    return groups * GROUP + lines * SKIP


def timing(exposure, top, height, width, b, speed):
    p = 0.0001 if speed == 1 else 1 / 312
    line = 0.0101 + 0.0001 * (656 - width) + 0.0001 * (width - width // b) + p * width / b
    top_skip = 0 if top <= 0 else skip(top // G + 1, top - (top // G + 1))
    binned = line + (b - 1) * SKIP
    readout = binned * (height // b) + (height % b) * SKIP
    below = 494 - top - height
    bottom_skip = 0 if below == 0 else skip(below // G, below - below // G)
    period = ((bottom_skip + (top_skip + readout)) + 0.1658) + 0.0769
    frames = math.trunc(exposure / period)
    rest = exposure - period * frames - 0.0769
    group_time = GROUP + G * SKIP
    lines = 1
    if rest > 0:
        if bottom_skip > 0:
            if bottom_skip >= rest:
                lines = math.trunc((rest / group_time) * (G + 1) - 1 + 1)
                rest = 0
            else:
                rest -= bottom_skip
                lines = below
        if rest <= readout:
            lines = math.trunc(b * (rest / binned) + lines)
        else:
            lines += height
            if rest - readout > 0:
                lines = math.trunc(((rest - readout) / group_time) * (G + 1) + lines)
        lines = min(lines, 493)
    if lines < 0:
        lines = 0
    elif lines > 0:
        frames += 1
    frames = max(1, min(frames, 9999))
    return frames, lines, period


for text in sys.stdin:
    if text.strip():
        values = [int(word) for word in text.split()]
        frames, lines, period = timing(*values)
        print(frames, lines, round(period * 1e6))
