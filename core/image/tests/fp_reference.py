#!/usr/bin/python3
"""Reference results for the float image tests, computed with numpy in single precision.

  fp_reference.py stretch VALUES OUT WIDTH HEIGHT RANGE TOP BOTTOM [LEFT TOP RIGHT BOTTOM]
      VALUES: WIDTH x HEIGHT native float32 values, row after row. OUT receives the stretched values
      followed by the scale and the offset (float32).
  fp_reference.py convert VALUES OUT BITS
      OUT receives the values as 8-bit grey bytes, then as colour bytes, then as BITS-bit deep values (uint16).
"""
import sys

import numpy as np

F = np.float32
BINS = 101


def lround(x):
    # Halves away from zero, for the non-negative positions a histogram has.
    whole = np.floor(x)
    return whole + ((x - whole) >= F(0.5))


def histogram(positions, rounded):
    positions = positions[np.isfinite(positions) & (positions >= 0) & (positions < BINS)]
    bins = lround(positions) if rounded else np.trunc(positions)
    bins = bins[bins < BINS].astype(np.int64)
    return np.bincount(bins, minlength=BINS)


def bins_below(counts, order, limit):
    total = 0
    added = 0
    for b in order[: BINS - 1]:
        if not F(total) < limit:
            break
        total += int(counts[b])
        added += 1
    return added


def stretch(values, rng, top, bottom, area):
    chosen = values if area is None else values[area[1] : area[3], area[0] : area[2]]
    lo = chosen.min()
    hi = chosen.max()
    if (top != 0 or bottom != 0) and hi != lo:
        width = F((hi - lo) / F(BINS))
        counts = histogram((chosen - lo) / width, area is not None)
        n = F(chosen.size)
        lo = F(lo + F(bins_below(counts, range(BINS), F(bottom * n))) * width)
        hi = F(hi - F(bins_below(counts, range(BINS - 1, -1, -1), F(top * n))) * width)
    if lo > 0:
        offset = F(-lo)
    else:
        lo = F(0)
        offset = F(-0.0)
    hi = max(hi, F(0))
    with np.errstate(divide="ignore"):
        scale = F(rng / (hi - lo))
    if offset != 0:
        values = values + offset
    if scale != 1 and hi - lo != 0:
        values = values * scale
    if hi - lo == 0:
        scale = F(np.inf)
    return values.astype(F), scale, offset


def main(argv):
    mode, source, target = argv[1], argv[2], argv[3]
    values = np.fromfile(source, dtype=F)
    if mode == "stretch":
        width, height = int(argv[4]), int(argv[5])
        rng, top, bottom = F(argv[6]), F(argv[7]), F(argv[8])
        area = None
        if len(argv) > 9:
            left, atop, right, abottom = (int(a) for a in argv[9:13])
            area = (max(left, 0), max(atop, 0), min(right, width), min(abottom, height))
        result, scale, offset = stretch(values.reshape(height, width), rng, top, bottom, area)
        with open(target, "wb") as out:
            out.write(result.tobytes())
            out.write(np.array([scale, offset], dtype=F).tobytes())
    elif mode == "convert":
        top = F(2 ** int(argv[4]) - 1)
        grey = np.where(values < 0, 255, np.where(values > 255, 0, np.trunc(F(255) - values))).astype(np.uint8)
        colour = np.trunc(np.clip(values, 0, 255)).astype(np.uint8)
        deep = np.trunc(np.clip(values, 0, top)).astype(np.uint16)
        with open(target, "wb") as out:
            out.write(grey.tobytes())
            out.write(colour.tobytes())
            out.write(deep.tobytes())
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main(sys.argv)
