#!/usr/bin/python3
"""Times OpenCV and Pillow resizing and scipy slicing what ResampleBench times the volume slicer doing, on the same pixels.

usage: resample_reference.py OPERATION FILE DTYPE HEIGHT WIDTH [LAYERS]

FILE holds LAYERS planes of HEIGHT by WIDTH pixels of DTYPE (uint8 grey, uint16 deep grey, or uint32 0x00RRGGBB
words), row after row.

resize-INTERPOLATION-SIDE[-THREADS]: cv2.resize of the one plane to SIDE by SIDE with cv2.INTER_<INTERPOLATION>
  (nearest, area, linear, cubic or lanczos4), 32-bit words as four 8-bit channels, on THREADS threads (OpenCV's
  own choice, one per processor, when not given);
pillow-FILTER-SIDE: PIL.Image.resize of the one plane to SIDE by SIDE with Image.Resampling.<FILTER> (box,
  bilinear, bicubic or lanczos), which always runs on one thread: 8-bit planes as mode L, 16-bit as mode I (32-bit integers),
  32-bit words as mode RGBX;
oblique-COUNT: COUNT slices through the stack along its diagonal, each moved one pixel further along the normal, by
  scipy.ndimage.map_coordinates (order 0) at the samples the slicer takes (the end of the line first).
Prints the median seconds of five runs of one operation after two untimed ones, then a figure of its result as a check.
"""

import math
import statistics
import sys
import time

import numpy as np


def timed(run, repeats=5, warmups=2):
    # The first calls in a fresh process run on idle processors at a low clock and fault in new memory: they are
    # left out, as ResampleBench leaves out its own first calls.
    for _ in range(warmups):
        run()
    times, result = [], None
    for _ in range(repeats):
        start = time.perf_counter()
        result = run()
        times.append(time.perf_counter() - start)
    return statistics.median(times), result


def resize(plane, interpolation, side, threads):
    import cv2
    if threads:
        cv2.setNumThreads(threads)
    flag = getattr(cv2, "INTER_" + interpolation.upper())
    if plane.dtype == np.uint32:
        plane = plane.view(np.uint8).reshape(plane.shape[0], plane.shape[1], 4)
    seconds, out = timed(lambda: cv2.resize(plane, (side, side), interpolation=flag))
    return seconds, float(out.mean())


def pillow(plane, name, side):
    from PIL import Image
    height, width = plane.shape
    if plane.dtype == np.uint32:
        image = Image.frombuffer("RGBX", (width, height), plane.tobytes(), "raw", "BGRX", 0, 1)
    elif plane.dtype == np.uint16:
        # Pillow resizes no I;16 image: its deep grey is mode I, made before the timing.
        image = Image.fromarray(plane.astype(np.int32), "I")
    else:
        image = Image.frombuffer("L", (width, height), plane.tobytes(), "raw", "L", 0, 1)
    resampling = getattr(Image.Resampling, name.upper())
    seconds, out = timed(lambda: image.resize((side, side), resampling))
    return seconds, float(np.asarray(out).mean())


def oblique(volume, count):
    from scipy import ndimage
    layers, height, width = volume.shape
    start, end = np.array([0.0, 0.0]), np.array([width - 1.0, height - 1.0])
    line = end - start
    normal = np.array([-line[1], line[0]]) / math.hypot(*line)
    samples = int(math.hypot(*line))
    step = (start - end) / samples
    i = np.arange(samples)
    k = np.repeat(np.arange(layers, dtype=np.float64), samples)

    def run():
        total = 0
        for s in range(count):
            p = end + s * normal
            # The slicer truncates toward zero where map_coordinates rounds: the coordinates are truncated first.
            x = np.trunc(p[0] + i * step[0])
            y = np.trunc(p[1] + i * step[1])
            coords = np.stack([k, np.tile(y, layers), np.tile(x, layers)])
            total += int(ndimage.map_coordinates(volume, coords, order=0, mode="constant", cval=255).sum())
        return total

    return timed(run, repeats=1, warmups=0)


def main():
    operation, path, dtype, height, width = sys.argv[1:6]
    layers = int(sys.argv[6]) if len(sys.argv) > 6 else 1
    data = np.fromfile(path, dtype=dtype).reshape(layers, int(height), int(width))
    kind, *arguments = operation.split("-")
    if kind == "resize":
        threads = int(arguments[2]) if len(arguments) > 2 else 0
        seconds, check = resize(data[0], arguments[0], int(arguments[1]), threads)
    elif kind == "pillow":
        seconds, check = pillow(data[0], arguments[0], int(arguments[1]))
    else:
        seconds, check = oblique(data, int(arguments[0]))
    print(seconds)
    print(check)


if __name__ == "__main__":
    main()
