#!/usr/bin/python3
"""Times what ProjectorBench times the stack projector doing, on the same stack.

usage: projector_reference.py OPERATION FILE DTYPE HEIGHT WIDTH [LAYERS]

FILE holds slices of HEIGHT by WIDTH pixels of DTYPE (uint8 grey indexes, 255 black, or uint32 0x00RRGGBB
words), row after row. Prints the seconds of one frame at 30 degrees about x and 45 about y, then the frame's
brightest value as a check.

scipy: the volume turned by scipy.ndimage.affine_transform (order 0, nearest) and its maximum taken along depth,
  one channel at a time for colour;
numpy: the projector's own scheme (every voxel by the row-vector matrix, truncated, the brightest per pixel).
max0, max1, max2: what a user runs for a view along an axis, numpy's maximum along axis 0 (z), 1 (y) or 2 (x) of
  the intensities (255 - index): first the check line, the sum and the count of the maxima over the voxels the
  projector reads (all but the last row and column of each slice), then the seconds of one maximum for each line
  read from standard input, so that the bench can time its frames and numpy's in turn.
"""

import math
import sys
import time

import numpy as np
from scipy import ndimage


def turn(ax, ay):
    k = 0.017453292
    cx, sx, cy, sy = math.cos(ax * k), math.sin(ax * k), math.cos(ay * k), math.sin(ay * k)
    ry = np.array([[cy, 0, -sy], [0, 1, 0], [sy, 0, cy]])
    rx = np.array([[1, 0, 0], [0, cx, sx], [0, -sx, cx]])
    return ry @ rx


def channels(volume):
    if volume.dtype == np.uint8:
        return [255 - volume.astype(np.int16)]
    return [((volume >> shift) & 255).astype(np.uint8) for shift in (16, 8, 0)]


def scipy_frame(volume):
    r = turn(30, 45)
    # affine_transform maps output to input coordinates, in (z, y, x) order: the inverse turn.
    inverse = r.T[::-1, ::-1]
    centre = (np.array(volume.shape) - 1) / 2.0
    offset = centre - inverse @ centre
    return [ndimage.affine_transform(c, inverse, offset=offset, order=0).max(axis=0) for c in channels(volume)]


def numpy_frame(volume):
    n, h, w = volume.shape
    r = turn(30, 45)
    fw = 2 * max(w, h)
    planes = channels(volume)
    out = [np.zeros(fw * fw, np.int64) for _ in planes]
    ys, xs = np.meshgrid(np.arange(h - 1, dtype=np.float64), np.arange(w - 1, dtype=np.float64), indexing="ij")
    for z in range(n):
        px = (xs - w // 2) * r[0, 0] + (ys - h // 2) * r[1, 0] + (z - n // 2) * r[2, 0]
        py = (xs - w // 2) * r[0, 1] + (ys - h // 2) * r[1, 1] + (z - n // 2) * r[2, 1]
        hh = np.trunc(px).astype(np.int64) + fw // 2
        vv = np.trunc(py).astype(np.int64) + fw // 2
        ok = (hh > 0) & (hh < fw) & (vv > 0) & (vv < fw)
        index = (vv * fw + hh)[ok]
        for c, plane in enumerate(planes):
            np.maximum.at(out[c], index, plane[z, :-1, :-1][ok])
    return out


def axis_maximum(volume, axis):
    """Prints the check line, then times one maximum for each line read, printing its seconds."""
    intensities = 255 - volume
    read = intensities[:, :-1, :-1].max(axis=axis)
    print(int(read.sum()), read.size, flush=True)
    for _ in sys.stdin:
        start = time.perf_counter()
        intensities.max(axis=axis)
        print(time.perf_counter() - start, flush=True)


def main():
    operation, path, dtype, height, width = sys.argv[1:6]
    volume = np.fromfile(path, dtype=np.dtype(dtype)).reshape(-1, int(height), int(width))
    if operation.startswith("max"):
        axis_maximum(volume, int(operation[3:]))
        return
    frame = {"scipy": scipy_frame, "numpy": numpy_frame}[operation]
    start = time.perf_counter()
    result = frame(volume)
    seconds = time.perf_counter() - start
    print(seconds)
    print(max(int(c.max()) for c in result))


if __name__ == "__main__":
    main()
