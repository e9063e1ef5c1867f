"""The reference of the haze-removal benchmark: the haze of the middle plane of a stack by correlation of the
same float32 kernels on the same planes, and the removal.

Arguments: the data file (the planes as uint16, then the kernels as float64, in the processor's byte order),
height, width, plane count, the kernel sizes above and below as comma lists ("-" for none), the removal, and
optionally the correlation ("scipy", scipy.ndimage.correlate, the default; or "opencv", cv2.filter2D), the
threads OpenCV may use and a file to write the result to, as uint16 values clamped like the program's.
Prints the median seconds of one haze and removal."""

import statistics
import sys
import time

import numpy as np
import scipy.ndimage


def sizes(text):
    return [] if text == "-" else [int(s) for s in text.split(",")]


def correlation(name, threads):
    if name == "scipy":
        return lambda plane, kernel, out: scipy.ndimage.correlate(plane, kernel, output=out, mode="constant")
    import cv2

    cv2.setNumThreads(threads)
    return lambda plane, kernel, out: cv2.filter2D(plane, -1, kernel, dst=out, borderType=cv2.BORDER_CONSTANT)


def main():
    path, height, width, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    above, below, removal = sizes(sys.argv[5]), sizes(sys.argv[6]), np.float32(sys.argv[7])
    correlate = correlation(sys.argv[8] if len(sys.argv) > 8 else "scipy", int(sys.argv[9]) if len(sys.argv) > 9 else 1)
    output = sys.argv[10] if len(sys.argv) > 10 else None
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
            correlate(planes[plane].astype(np.float32), kernel, blurred)
            haze += blurred
        result = planes[focus].astype(np.float32) - removal * haze
        return np.clip(result, 0, 65535).astype(np.uint16)

    times = []
    for _ in range(5 if output else 3):
        start = time.perf_counter()
        result = run()
        times.append(time.perf_counter() - start)
    print(statistics.median(times))
    if output:
        result.tofile(output)


if __name__ == "__main__":
    main()
