#!/usr/bin/python3
"""What numpy and scipy make of the image operations the image-processing tests run.

usage: imageops_reference.py OPERATION INPUT OUTPUT DTYPE HEIGHT WIDTH COUNT [ARGUMENTS...]

INPUT holds COUNT images of HEIGHT by WIDTH values of DTYPE, row after row in the processor's byte order;
OUTPUT receives the result the same way (labels as int32).
"""

import sys

import numpy as np


def channels(image):
    # The red, green and blue bytes of 0x00RRGGBB words.
    return [(image >> shift) & 0xFF for shift in (16, 8, 0)]


def subtract_grey(images, _):
    # 8-bit grey indices: intensity = 255 - index.
    image, background = (255 - i.astype(np.int32) for i in images)
    return (255 - np.maximum(image - background, 0)).astype(np.uint8)


def subtract_direct(images, _):
    image, background = images
    out = np.zeros_like(image)
    for shift, (a, b) in zip((16, 8, 0), zip(channels(image), channels(background))):
        out |= (np.maximum(a.astype(np.int64) - b, 0).astype(np.uint32)) << shift
    return out | (image & 0xFF000000)


def subtract_deep(images, _):
    image, background = (i.astype(np.int64) for i in images)
    return np.maximum(image - background, 0).astype(np.uint16)


def average(images, arguments):
    # Stored values, or 5- / 8-bit fields of colour words, summed wide and divided with truncation.
    fields = {"plain": [(0, (1 << 16) - 1)], "rgb555": [(10, 31), (5, 31), (0, 31)], "rgb888": [(16, 255), (8, 255), (0, 255)]}
    out = np.zeros_like(images[0])
    for shift, mask in fields[arguments[0]]:
        total = sum(((i.astype(np.uint64) >> shift) & mask) for i in images)
        out |= ((total // len(images)).astype(images[0].dtype)) << shift
    return out


def rot90(images, _):
    # The quarter turn clockwise, then the one anticlockwise.
    return np.concatenate([np.rot90(images[0], k=-1).ravel(), np.rot90(images[0], k=1).ravel()])


def correlate(images, arguments):
    # The kernel (width, height, then values row by row) and bias, clamped to the kind's range and truncated;
    # edges nearer than the kernel's half-sizes keep the source.
    width, height = int(arguments[0]), int(arguments[1])
    kernel = np.array([float(v) for v in arguments[2 : 2 + width * height]]).reshape(height, width)
    bias = float(arguments[2 + width * height])
    kind = arguments[3 + width * height]
    image = images[0]
    hh, hw = (height - 1) // 2, (width - 1) // 2

    import scipy.ndimage

    def filtered(plane):
        return scipy.ndimage.correlate(plane.astype(np.float64), kernel, mode="constant") + bias

    inner = (slice(hh, image.shape[0] - hh), slice(hw, image.shape[1] - hw))
    out = image.copy()
    if kind == "grey":
        v = filtered(255.0 - image)
        result = np.where(v > 255, 0, np.where(v < 0, 255, np.trunc(255 - np.clip(v, 0, 255))))
        out[inner] = result[inner].astype(np.uint8)
    elif kind == "deep":
        out[inner] = np.clip(np.trunc(filtered(image)), 0, 65535)[inner].astype(np.uint16)
    else:
        result = image & 0xFF000000
        for shift, plane in zip((16, 8, 0), channels(image)):
            v = np.trunc(np.clip(filtered(plane), 0, 255)).astype(np.uint32)
            result = result | (v << shift)
        out[inner] = result[inner]
    return out


def label4(images, _):
    # The 4-connected objects of the non-zero values, numbered in the order the rows meet them.
    import scipy.ndimage

    labels, _count = scipy.ndimage.label(images[0] != 0)
    return labels.astype(np.int32)


def merge(images, arguments):
    # average: each 8-bit channel scaled by the weight 65535 // n (truncated), summed modulo 256; maximum: the
    # per-channel maximum of colour words, or of the values of any other kind.
    if arguments[0] == "average":
        weight = 65535 // len(images)
        out = np.zeros_like(images[0])
        for shift in (16, 8, 0):
            total = sum(((i.astype(np.uint64) >> shift) & 0xFF) * weight // 65535 for i in images) % 256
            out |= total.astype(images[0].dtype) << shift
        return out
    if images[0].dtype == np.uint32:
        out = np.zeros_like(images[0])
        for shift in (16, 8, 0):
            out |= np.maximum.reduce([(i >> shift) & 0xFF for i in images]) << shift
        return out
    return np.maximum.reduce(images)


def balance(images, arguments):
    # Each 8-bit channel (16-bit fields widened to 8 bits and back) moved by its offset and the brightness,
    # stretched about the pivot by the contrast (truncated toward zero) and clamped; the unused bits kept.
    offsets = [int(a) for a in arguments[0:3]]
    brightness, pivot, contrast = int(arguments[3]), int(arguments[4]), float(arguments[5])
    image = images[0].astype(np.int64)
    bits = 5 if images[0].dtype == np.uint16 else 8
    out = image & ~((1 << (3 * bits)) - 1)
    for offset, shift in zip(offsets, (2 * bits, bits, 0)):
        field = (image >> shift) & ((1 << bits) - 1)
        v = field if bits == 8 else ((field << 11) | (field << 6) | (field << 1) | (field >> 4)) >> 8
        v = v + offset + brightness
        if contrast != 1.0:
            v = pivot + np.trunc((v - pivot) * contrast).astype(np.int64)
        v = np.clip(v, 0, 255)
        out |= (v if bits == 8 else (v * 257) >> 11) << shift
    return out.astype(images[0].dtype)


def white_balance(images, _):
    # The factors that scale each channel's maximum to the reference channel's: the strictly largest, else blue.
    r, g, b = (float(c.max()) for c in channels(images[0]))
    reference = r if r > g and r > b else g if g > r and g > b else b
    return np.array([reference / m if m > 0 else 1.0 for m in (r, g, b)])


OPERATIONS = {
    "subtract_grey": subtract_grey,
    "subtract_direct": subtract_direct,
    "subtract_deep": subtract_deep,
    "average": average,
    "rot90": rot90,
    "correlate": correlate,
    "label4": label4,
    "merge": merge,
    "balance": balance,
    "white_balance": white_balance,
}


def main():
    operation, source, target, dtype, height, width, count = sys.argv[1:8]
    shape = (int(height), int(width))
    data = np.fromfile(source, dtype=np.dtype(dtype))
    size = shape[0] * shape[1]
    images = [data[i * size : (i + 1) * size].reshape(shape) for i in range(int(count))]
    OPERATIONS[operation](images, sys.argv[8:]).tofile(target)


if __name__ == "__main__":
    main()
