#!/usr/bin/python3
"""What scipy makes of the filters' images, for the Filters tests.

usage: imageops_reference.py OPERATION IN OUT DTYPE HEIGHT WIDTH PLANES [ARGUMENTS...]

IN holds PLANES images of HEIGHT by WIDTH values of DTYPE, row after row, in the processor's byte order; OUT
receives the results in the same form.

  median HEIGHT WIDTH [HEIGHT WIDTH...]  the lower median of the values of the window that lie inside the
                                      image (generic_filter with NaN outside); an even window reaches one
                                      further down and right than up and left. With several windows, the
                                      results of each window in turn
  correlate K_HEIGHT K_WIDTH V...     scipy.ndimage.correlate of intensities (float64) with the kernel's values
                                      row by row; written as float64
"""

import sys

import numpy as np
import scipy.ndimage


def lower_median(values):
    values = np.sort(values[~np.isnan(values)])
    n = len(values)
    return values[(n + n % 2) // 2 - 1]


def median(plane, height, width):
    origin = ((height - 1) // 2 - height // 2, (width - 1) // 2 - width // 2)
    return scipy.ndimage.generic_filter(plane.astype(np.float64), lower_median, size=(height, width),
                                        mode="constant", cval=np.nan, origin=origin).astype(plane.dtype)


def correlate(plane, height, width, *values):
    kernel = np.array(values, dtype=np.float64).reshape(height, width)
    return scipy.ndimage.correlate(plane.astype(np.float64), kernel, mode="constant", cval=0.0)


def main():
    operation, source, target, dtype = sys.argv[1:5]
    height, width, planes = (int(v) for v in sys.argv[5:8])
    arguments = sys.argv[8:]
    data = np.fromfile(source, dtype=dtype).reshape(planes, height, width)
    with open(target, "wb") as out:
        if operation == "median":
            windows = [(int(h), int(w)) for h, w in zip(arguments[0::2], arguments[1::2])]
            for window in windows:
                for plane in data:
                    out.write(median(plane, *window).tobytes())
            return
        for plane in data:
            if operation == "correlate":
                out.write(correlate(plane, int(arguments[0]), int(arguments[1]),
                                    *(float(v) for v in arguments[2:])).tobytes())
            else:
                sys.exit("unknown operation " + operation)


main()
