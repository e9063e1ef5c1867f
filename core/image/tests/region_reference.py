#!/usr/bin/python3
"""Reference masks for the region operation tests, computed with scipy.ndimage.

  region_reference.py OP IN OUT WIDTH HEIGHT [ARG]
      IN: masks of WIDTH x HEIGHT bytes, 1 for a pixel in the region, row after row, one after another. OUT
      receives the result of each in the same form. OP is one of:
        grow D      dilation (D > 0) or erosion (D < 0) with a (2|D| + 1)-square, the outside empty
        close R     dilation then erosion with a (2R + 1)-square
        open R      erosion then, when anything is left, dilation with a (2R + 1)-square
        fillholes   scipy's binary_fill_holes (background 4-connected)
        invert      the pixels not in the region
"""
import sys

import numpy as np
from scipy import ndimage


def square(r):
    return np.ones((2 * r + 1, 2 * r + 1), dtype=bool)


def padded(op, mask, r):
    pad = 2 * r + 2
    big = np.pad(mask, pad)
    return op(big)[pad:-pad, pad:-pad]


def grow(mask, d):
    if d == 0:
        return mask
    if d > 0:
        return padded(lambda m: ndimage.binary_dilation(m, structure=square(d)), mask, d)
    return padded(lambda m: ndimage.binary_erosion(m, structure=square(-d), border_value=0), mask, -d)


def opened(mask, r):
    eroded = grow(mask, -r)
    return grow(eroded, r) if eroded.any() else eroded


def main():
    op, src, dst, width, height = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
    arg = int(sys.argv[6]) if len(sys.argv) > 6 else 0
    operations = {
        "grow": lambda m: grow(m, arg),
        "close": lambda m: grow(grow(m, arg), -arg),
        "open": lambda m: opened(m, arg),
        "fillholes": ndimage.binary_fill_holes,
        "invert": lambda m: ~m,
    }
    if op not in operations:
        sys.exit("unknown operation " + op)
    masks = np.fromfile(src, dtype=np.uint8).reshape(-1, height, width).astype(bool)
    np.array([operations[op](m) for m in masks], dtype=np.uint8).tofile(dst)


if __name__ == "__main__":
    main()
