#!/usr/bin/python3
"""Times numpy and OpenCV slicing what SlicerBench slices, on the same pixels, into a packed 1-bit mask.

usage: slicer_reference.py OPERATION FILE DTYPE HEIGHT WIDTH [LAYERS]

OPERATION is rgb32, hsi32 or deep16 (numpy: range tests on high bytes, packbits), or rgb32_cv or hsi32_cv
(OpenCV: cvtColor to HSV where it applies, inRange, packbits). The ranges are those of SlicerBench. Prints the
median seconds of one slice, then the number of pixels selected.
"""

import statistics
import sys
import time

import numpy as np

RGB = ((0x40, 0xC0), (0x20, 0xE0), (0x00, 0x9F))  # red, green, blue high bytes
HSI = ((0x10, 0x90), (0x20, 0xFF), (0x30, 0xF0))  # hue, saturation, intensity high bytes
DEEP = (0x0800, 0x3000)


def rgb32(p):
    r, g, b = (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF
    m = (r >= RGB[0][0]) & (r <= RGB[0][1]) & (g >= RGB[1][0]) & (g <= RGB[1][1]) & (b >= RGB[2][0]) & (b <= RGB[2][1])
    return np.packbits(m, axis=1), m


def hsi32(p):
    r, g, b = (((p >> s) & 0xFF).astype(np.float64) * 257 for s in (16, 8, 0))
    mx = np.maximum(np.maximum(r, g), b)
    d = mx - np.minimum(np.minimum(r, g), b)
    with np.errstate(divide='ignore', invalid='ignore'):
        sat = np.where(mx > 0, np.trunc(d / mx * 65535.0), 0)
        h = np.where(mx == r, ((g - b) / d) / 6, np.where(mx == g, ((b - r) / d + 2) / 6, ((r - g) / d + 4) / 6))
    h = np.where(h < 0, h + 1, h)
    hue = np.where(sat > 0, np.trunc(h * 65535.0), 0).astype(np.int64) >> 8
    s, v = sat.astype(np.int64) >> 8, mx.astype(np.int64) >> 8
    coloured = (hue >= HSI[0][0]) & (hue <= HSI[0][1]) & (s >= HSI[1][0]) & (s <= HSI[1][1])
    m = np.where(sat == 0, HSI[1][0] == 0, coloured) & (v >= HSI[2][0]) & (v <= HSI[2][1])
    return np.packbits(m, axis=1), m


def deep16(p):
    m = (p >= DEEP[0]) & (p <= DEEP[1])
    return np.packbits(m, axis=1), m


def rgb32_cv(p):
    import cv2
    bgr = p.view(np.uint8).reshape(p.shape[0], p.shape[1], 4)[:, :, :3]
    m = cv2.inRange(bgr, (RGB[2][0], RGB[1][0], RGB[0][0]), (RGB[2][1], RGB[1][1], RGB[0][1]))
    return np.packbits(m, axis=1), m


def hsi32_cv(p):
    import cv2
    bgr = p.view(np.uint8).reshape(p.shape[0], p.shape[1], 4)[:, :, :3]
    hsv = cv2.cvtColor(bgr, cv2.COLOR_BGR2HSV_FULL)
    m = cv2.inRange(hsv, (HSI[0][0], HSI[1][0], HSI[2][0]), (HSI[0][1], HSI[1][1], HSI[2][1]))
    return np.packbits(m, axis=1), m


def main():
    operation, path, dtype, height, width = sys.argv[1:6]
    image = np.fromfile(path, dtype=dtype).reshape(int(height), int(width))
    slice_ = globals()[operation]
    times = []
    for _ in range(5):
        start = time.perf_counter()
        _, mask = slice_(image)
        times.append(time.perf_counter() - start)
    print(statistics.median(times))
    print(int(np.count_nonzero(mask)))


if __name__ == '__main__':
    main()
