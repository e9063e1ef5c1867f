#!/usr/bin/python3
"""Times numpy doing what LayerOpsBench times the layer plug-ins doing, on the same pixels.

usage: layer_ops_reference.py OPERATION FILE DTYPE HEIGHT WIDTH [LAYERS]

FILE holds LAYERS images of HEIGHT by WIDTH pixels of DTYPE, row after row, in the processor's byte order; a
uint32 image holds 0x00RRGGBB words. Prints the median seconds of one operation. Every result is written into
an array made beforehand, as the plug-ins write into their images.
"""

import statistics
import sys
import time

import numpy as np

TOPS = {"uint8": 255, "uint16": 65535, "uint32": 255}


def flip(images):
    image = images[0]
    out = np.empty_like(image)
    return lambda: np.copyto(out, np.flip(image, 1))


def rot90(images):
    image = images[0]
    out = np.empty((image.shape[1], image.shape[0]), image.dtype)
    return lambda: np.copyto(out, np.rot90(image, -1))


def add(images):
    # Adds 10.5 to every value (each colour component of 32-bit pixels), clipped to the range and rounded half up.
    image = images[0]
    top = TOPS[image.dtype.name]
    values = image.view(np.uint8).reshape(image.shape + (4,))[..., :3] if image.dtype == np.uint32 else image
    work = np.empty(values.shape, np.float32)

    def run():
        np.add(values, np.float32(10.5), out=work, dtype=np.float32)
        np.clip(work, 0, top, out=work)
        np.floor(work + np.float32(0.5), out=work)
        np.copyto(values, work, casting="unsafe")

    return run


def interpolate10(images):
    # Ten layers between two: A plus k times (B - A) / 11, accumulated in float32 and truncated into uint16.
    a, b = images
    a32 = a.astype(np.float32)
    outs = [np.empty_like(a) for _ in range(10)]
    running = np.empty_like(a32)

    def run():
        offset = (b.astype(np.float32) - a32) * np.float32(1.0 / 11)
        np.add(a32, offset, out=running)
        for k in range(10):
            if k:
                np.add(running, offset, out=running)
            np.copyto(outs[k], np.clip(running, 0, 65535), casting="unsafe")

    return run


OPERATIONS = {"flip": flip, "rot90": rot90, "add": add, "interpolate10": interpolate10}


def main():
    operation, path, dtype, height, width = sys.argv[1:6]
    layers = int(sys.argv[6]) if len(sys.argv) > 6 else 1
    shape = (int(height), int(width))
    data = np.fromfile(path, dtype=np.dtype(dtype))
    images = [data[i * shape[0] * shape[1] : (i + 1) * shape[0] * shape[1]].reshape(shape) for i in range(layers)]
    run = OPERATIONS[operation](images)
    run()
    times = []
    deadline = time.perf_counter() + 1.0
    while len(times) < 5 or (time.perf_counter() < deadline and len(times) < 100):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    print(statistics.median(times))


if __name__ == "__main__":
    main()
