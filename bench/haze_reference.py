"""The reference of the haze-removal benchmark: the haze of the middle plane of a stack by
scipy.ndimage.correlate of the same float32 kernels on the same planes, and the removal.

Arguments: the data file (the planes as uint16, then the kernels as float64, in the processor's byte order),
height, width, plane count, the kernel sizes above and below as comma lists ("-" for none), the removal.
Prints the median seconds of one haze and removal."""

import statistics
import sys
import time

import numpy as np
import scipy.ndimage


def sizes(text):
    return [] if text == "-" else [int(s) for s in text.split(",")]


def main():
    path, height, width, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    above, below, removal = sizes(sys.argv[5]), sizes(sys.argv[6]), np.float32(sys.argv[7])
    raw = np.fromfile(path, dtype=np.uint8)
    plane_bytes = height * width * 2 * count
    planes = raw[:plane_bytes].view(np.uint16).reshape(count, height, width)
    flat = raw[plane_bytes:].view(np.float64)
    kernels, at = [], 0
    for s in above + below:
        kernels.append(flat[at:at + s * s].reshape(s, s).astype(np.float32))
        at += s * s
    focus = len(above)
    neighbours = [focus - 1 - i for i in range(len(above))] + [focus + 1 + i for i in range(len(below))]

    def run():
        haze = np.zeros((height, width), np.float32)
        blurred = np.empty((height, width), np.float32)
        for plane, kernel in zip(neighbours, kernels):
            scipy.ndimage.correlate(planes[plane].astype(np.float32), kernel, output=blurred, mode="constant")
            haze += blurred
        return planes[focus].astype(np.float32) - removal * haze

    times = []
    for _ in range(3):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    print(statistics.median(times))


if __name__ == "__main__":
    main()
