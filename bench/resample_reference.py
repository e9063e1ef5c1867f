#!/usr/bin/python3
"""Times OpenCV and Pillow resizing and OpenCV slicing what ResampleBench times the volume slicer doing, on the same pixels.

usage: resample_reference.py OPERATION FILE DTYPE HEIGHT WIDTH [LAYERS]

FILE holds LAYERS planes of HEIGHT by WIDTH pixels of DTYPE (uint8 grey, uint16 deep grey, or uint32 0x00RRGGBB
words), row after row.

resize-INTERPOLATION-SIDE[-THREADS[-WARMUPS-REPEATS]]: cv2.resize of the one plane to SIDE by SIDE with
  cv2.INTER_<INTERPOLATION> (nearest, area, linear, cubic or lanczos4), 32-bit words as four 8-bit channels, on
  THREADS threads (OpenCV's own choice, one per processor, when not given or 0), the median of REPEATS runs after
  WARMUPS untimed ones (five after two when not given);
pillow-FILTER-SIDE: PIL.Image.resize of the one plane to SIDE by SIDE with Image.Resampling.<FILTER> (box,
  bilinear, bicubic or lanczos), which always runs on one thread: 8-bit planes as mode L, 16-bit as mode I (32-bit integers),
  32-bit words as mode RGBX;
oblique-INTERPOLATION-COUNT-THREADS: COUNT slices through the stack along its diagonal, each moved one pixel further
  along the normal, by cv2.remap with cv2.INTER_<INTERPOLATION> (nearest or linear) at the samples the slicer takes
  (the end of the line first), on THREADS threads; the check is the sum of every value times its place.
Prints the median seconds of five runs of one operation after two untimed ones (unless the operation says otherwise),
then a figure of its result as a check.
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


def resize(plane, interpolation, side, threads, warmups=2, repeats=5):
    import cv2
    if threads:
        cv2.setNumThreads(threads)
    flag = getattr(cv2, "INTER_" + interpolation.upper())
    if plane.dtype == np.uint32:
        plane = plane.view(np.uint8).reshape(plane.shape[0], plane.shape[1], 4)
    seconds, out = timed(lambda: cv2.resize(plane, (side, side), interpolation=flag), repeats, warmups)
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


def slice_samples(height, width, count):
    """The truncated points the slicer samples for each of count slices along the diagonal, worked out as it
    does: the line's length in single precision, the points stepped from the line's end toward its start."""
    sx, sy, ex, ey = 0.0, 0.0, width - 1.0, height - 1.0
    lx, ly = ex - sx, ey - sy
    length = float(np.sqrt(np.float32(lx * lx + ly * ly)))
    nx, ny = -ly / length, lx / length
    samples = int(length)
    dx, dy = (sx - ex) / samples, (sy - ey) / samples
    slices = []
    for s in range(count):
        px, py = ex + nx * s, ey + ny * s
        xs, ys = np.empty(samples), np.empty(samples)
        for i in range(samples):
            xs[i], ys[i] = math.trunc(px), math.trunc(py)
            px += dx
            py += dy
        slices.append((xs, ys))
    return slices


def oblique(volume, interpolation, count, threads, blank=255):
    """count slices through the stack by cv2.remap at the slicer's samples, one remap a slice, on threads threads.

    The layers are laid out as tiles of one image (remap takes sides below 32767), and each slice's maps are
    turned into OpenCV's own fixed-point form before the timing: a point outside its layer points outside the
    image, where the border gives the blank value. The points are whole pixels, so INTER_LINEAR gives the
    nearest samples too. The check weighs each value by its place, slices and rows included."""
    import cv2
    cv2.setNumThreads(threads)
    layers, height, width = volume.shape
    columns = math.ceil(math.sqrt(layers))
    rows = math.ceil(layers / columns)
    tiles = np.full((rows * height, columns * width), blank, dtype=volume.dtype)
    for k in range(layers):
        r, c = divmod(k, columns)
        tiles[r * height:(r + 1) * height, c * width:(c + 1) * width] = volume[k]
    k = np.arange(layers)[:, None]
    maps = []
    for xs, ys in slice_samples(height, width, count):
        inside = (xs >= 0) & (xs < width) & (ys >= 0) & (ys < height)
        mx = np.where(inside, xs, -1.0)[None, :] + (k % columns) * width * inside
        my = np.where(inside, ys, -1.0)[None, :] + (k // columns) * height * inside
        maps.append(cv2.convertMaps(mx.astype(np.float32), my.astype(np.float32), cv2.CV_16SC2))
    flag = getattr(cv2, "INTER_" + interpolation.upper())
    nearest = flag == cv2.INTER_NEAREST

    def run():
        return [cv2.remap(tiles, m1, None if nearest else m2, flag, borderMode=cv2.BORDER_CONSTANT,
                          borderValue=blank) for m1, m2 in maps]

    seconds, out = timed(run, repeats=3, warmups=1)
    return seconds, place_weighted_sum(out)


def place_weighted_sum(slices):
    total = 0
    for s, values in enumerate(slices):
        weights = np.arange(1, values.size + 1, dtype=np.int64)
        total += (s + 1) * int((values.reshape(-1).astype(np.int64) * weights).sum())
    return total


def main():
    operation, path, dtype, height, width = sys.argv[1:6]
    layers = int(sys.argv[6]) if len(sys.argv) > 6 else 1
    data = np.fromfile(path, dtype=dtype).reshape(layers, int(height), int(width))
    kind, *arguments = operation.split("-")
    if kind == "resize":
        threads = int(arguments[2]) if len(arguments) > 2 else 0
        runs = [int(a) for a in arguments[3:5]]
        seconds, check = resize(data[0], arguments[0], int(arguments[1]), threads, *runs)
    elif kind == "pillow":
        seconds, check = pillow(data[0], arguments[0], int(arguments[1]))
    else:
        seconds, check = oblique(data, arguments[0], int(arguments[1]), int(arguments[2]))
    print(seconds)
    print(check)


if __name__ == "__main__":
    main()
