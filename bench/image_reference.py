#!/usr/bin/python3
"""Times numpy / scipy doing what a benchmark times us doing, on the same pixels.

usage: image_reference.py OPERATION FILE DTYPE HEIGHT WIDTH [LAYERS]

FILE holds LAYERS (default 1) images of HEIGHT by WIDTH pixels of DTYPE (uint8, uint16, uint32), row after
row, in the processor's byte order. Prints the median seconds of one operation, and for an operation that has
one a line of figures that the benchmark compares with its own results.
"""

import re
import statistics
import sys
import time

import numpy as np
import scipy.ndimage


def invert32(images):
    # Complements red, green and blue of 32-bit pixels, keeping the top byte.
    image = images[0]
    return lambda: np.bitwise_xor(image, np.uint32(0x00FFFFFF), out=image)


def ybarc(images):
    # The Y/C correction of mode 0 of a colour frame grabber: products of float32 components at float64,
    # truncated and limited to 0..255.
    image = images[0]

    def run():
        r = ((image >> 16) & 0xFF).astype(np.float32).astype(np.float64)
        g = ((image >> 8) & 0xFF).astype(np.float32).astype(np.float64)
        b = (image & 0xFF).astype(np.float32).astype(np.float64)
        planes = (255 + 0.402 * r - 1.174 * g - 0.228 * b, 255 - 0.598 * r - 0.174 * g - 0.228 * b,
                  255 - 0.598 * r - 1.174 * g + 0.772 * b)
        c = [np.clip(np.trunc(p), 0, 255).astype(np.uint32) for p in planes]
        return (c[0] << 16) | (c[1] << 8) | c[2]

    return run


def maximum(images):
    image = images[0]
    return lambda: image.max()


def masked_sum(images):
    # Sums the values of the first image where the second is not 0.
    image, mask = images
    keep = mask != 0
    return lambda: image[keep].sum(dtype=np.uint64)


def popular(images):
    # Counts 32-bit pixels in 15-bit buckets (five bits of each component) and ranks the 254 commonest.
    image = images[0]

    def run():
        buckets = ((image >> 9) & 0x7C00) | ((image >> 6) & 0x03E0) | ((image >> 3) & 0x001F)
        counts = np.bincount(buckets.ravel(), minlength=0x8000)
        return np.argsort(-counts, kind="stable")[:254]

    return run


def blend3(images):
    # Copies the bottom of three 32-bit images, then blends the middle one over it at 30% and the top one at
    # 50%, per 8-bit component: (s * w + d * (65535 - w)) // 65535 with w a 16-bit weight.
    top, middle, bottom = (image.view(np.uint8).reshape(image.shape + (4,)) for image in images)

    def run():
        out = bottom.astype(np.uint32)
        term = np.empty_like(out)
        for layer, weight in ((middle, 30 * 65535 // 100), (top, 50 * 65535 // 100)):
            np.multiply(layer, np.uint32(weight), out=term)
            out *= np.uint32(65535 - weight)
            out += term
            out //= np.uint32(65535)
        return out.astype(np.uint8)

    return run


def label4(images):
    # Labels the 4-connected parts of the black pixels.
    image = images[0]
    return lambda: scipy.ndimage.label(image == 0)


def flood4_cv(images):
    # The 4-connected area of the top-left pixel's value, as a mask, as the paint bucket fills it.
    cv2 = _cv()
    image = images[0]
    mask = np.zeros((image.shape[0] + 2, image.shape[1] + 2), np.uint8)
    flags = 4 | cv2.FLOODFILL_MASK_ONLY | cv2.FLOODFILL_FIXED_RANGE | (1 << 8)

    def run():
        mask[:] = 0
        return cv2.floodFill(image, mask, (0, 0), 0, 0, 0, flags)

    return run


def _blend_table(count):
    # The packed 0x00RRGGBB words of count steps from white to black.
    level = (255 - np.arange(count, dtype=np.uint32) * 255 // max(count - 1, 1)).astype(np.uint32)
    return (level << 16) | (level << 8) | level


def linear_np(images):
    # A top-to-bottom blend of two colours over the image's size, one packed word a pixel, into a new image each
    # time as the gradient renderer makes one (and as rings_cv's table lookup does).
    height, width = images[0].shape
    table = _blend_table(height)

    def run():
        out = np.empty((height, width), np.uint32)
        out[:] = table[:, None]
        return out

    return run


def rings_cv(images):
    # Rings that follow the outline of the mask (not 0): the chessboard distance to the nearest pixel outside,
    # each ring's colour from a table.
    cv2 = _cv()
    mask = np.pad((images[0] != 0).astype(np.uint8), 1)

    def run():
        distance = cv2.distanceTransform(mask, cv2.DIST_C, 3).astype(np.int32)[1:-1, 1:-1]
        table = _blend_table(int(distance.max()) + 1)
        return table[distance]

    return run


def roi_stats16(images):
    # The statistics of the values under a mask (the second image not 0), within the mask's bounding box:
    # histogram, minimum, maximum, truncated mean, deviation about it and the lowest mode.
    image, mask = images
    rows = np.flatnonzero(mask.any(axis=1))
    columns = np.flatnonzero(mask.any(axis=0))
    box = (slice(rows[0], rows[-1] + 1), slice(columns[0], columns[-1] + 1))
    image, keep = image[box], mask[box] != 0
    levels = np.arange(65536, dtype=np.int64)

    def run():
        values = image[keep]
        counts = np.bincount(values, minlength=65536)
        present = np.flatnonzero(counts)
        mean = int(values.sum(dtype=np.uint64)) // values.size
        variance = int((counts * (levels - mean) ** 2).sum()) // values.size
        return present[0], present[-1], mean, int(np.sqrt(variance)), int(np.argmax(counts))

    return run


def objects16(images):
    # Every 4-connected object of the mask (the first image not 0): its box, its pixel count and the sum of the
    # second image's values over it, from which the mean.
    mask, values = images[0] != 0, images[1]

    def run():
        labels, count = scipy.ndimage.label(mask)
        boxes = scipy.ndimage.find_objects(labels)
        index = np.arange(1, count + 1)
        sums = scipy.ndimage.sum_labels(values, labels, index)
        areas = np.bincount(labels.ravel(), minlength=count + 1)[1:]
        return boxes, areas, sums // areas

    return run


def objects16_cv(images):
    # Every 4-connected object of the mask (the first image not 0) through OpenCV's labelling with statistics
    # (box and pixel count), and the sum of the second image's values over each, from which the mean. numpy
    # has no per-label minimum or maximum at the speed of a pass over the pixels (ufunc.at and sorting take 5
    # to 40 times the labelling), so they stay out of the time, which the goal then holds to less; they are
    # worked out once for the check line.
    cv2 = _cv()
    mask, values = (images[0] != 0).astype(np.uint8), images[1]

    def labelled():
        count, labels, stats, _ = cv2.connectedComponentsWithStats(mask, connectivity=4, ltype=cv2.CV_32S)
        sums = np.bincount(labels.ravel(), weights=values.ravel(), minlength=count)
        return count, labels, stats, sums

    def run():
        count, labels, stats, sums = labelled()
        return stats, sums[1:].astype(np.int64) // stats[1:, cv2.CC_STAT_AREA]

    def check():
        count, labels, stats, sums = labelled()
        areas = stats[1:, cv2.CC_STAT_AREA].astype(np.int64)
        flat, v = labels.ravel(), values.ravel()
        lowest = np.full(count, 65535, np.int64)
        highest = np.zeros(count, np.int64)
        np.minimum.at(lowest, flat, v)
        np.maximum.at(highest, flat, v)
        means = sums[1:].astype(np.int64) // areas
        return "%d %d %d %d %d" % (count - 1, areas.sum(), means.sum(), lowest[1:].sum(), highest[1:].sum())

    run.check = check
    return run


def stable_argsort(images):
    # The order of a stable sort of the values.
    values = images[0].ravel()
    return lambda: np.argsort(values, kind="stable")


def histogram16(images):
    # Counts every value of a 16-bit image.
    image = images[0].ravel()
    return lambda: np.bincount(image, minlength=65536)


def histograms32(images):
    # The luminance (mean of red, green and blue), red, green and blue histograms of 32-bit pixels.
    image = images[0].ravel()

    def run():
        red, green, blue = (image >> 16) & 255, (image >> 8) & 255, image & 255
        luminance = (red + green + blue) // 3
        return [np.bincount(plane, minlength=256) for plane in (luminance, red, green, blue)]

    return run


# The image-processing operations, each timed in OpenCV ("_cv") and in scipy or numpy ("_sp"): correlation with
# a 3x3 or 7x7 kernel, the average of all the images given, saturating subtraction of the second image from the
# first, a quarter turn and a look-up table.
def _kernel(size):
    return np.full((size, size), 1.0 / (size * size), dtype=np.float32)


def _cv(threads=1):
    import cv2

    cv2.setNumThreads(threads)
    return cv2


def correlate3_cv(images):
    cv2, image, kernel = _cv(), images[0], _kernel(3)
    return lambda: cv2.filter2D(image, -1, kernel, borderType=cv2.BORDER_CONSTANT)


def correlate7_cv(images):
    cv2, image, kernel = _cv(), images[0], _kernel(7)
    return lambda: cv2.filter2D(image, -1, kernel, borderType=cv2.BORDER_CONSTANT)


def correlate3_sp(images):
    image, kernel = images[0], _kernel(3)
    return lambda: scipy.ndimage.correlate(image, kernel, mode="constant")


def correlate7_sp(images):
    image, kernel = images[0], _kernel(7)
    return lambda: scipy.ndimage.correlate(image, kernel, mode="constant")


def _tent(size):
    row = np.array([min(k, size - 1 - k) + 1 for k in range(size)], dtype=np.float64)
    return row / row.sum()


def _inner_figures(image, size):
    # The sum of the pixels whose window lies inside the image, plain and weighted by position (1 to 251
    # repeating, row after row), where every way of treating the edges agrees.
    margin = (size - 1) // 2
    inner = image[margin : image.shape[0] - margin, margin : image.shape[1] - margin].astype(np.int64).ravel()
    weights = np.arange(inner.size, dtype=np.int64) % 251 + 1
    return "%d %d" % (inner.sum(), (inner * weights).sum())


# "box<size>" and "tent<size>": a box through cv2.blur and scipy's uniform filter, the product of two
# normalised tent rows through filter2D and scipy's correlate1d along both axes. "median<size>": a square
# median through cv2.medianBlur and scipy's median_filter. OpenCV runs on one thread, or on the count that
# follows "_t" ("median3_cv_t8").
def _sized(name):
    match = re.fullmatch(r"(box|tent|median)(\d+)_(cv|sp)(?:_t(\d+))?", name)
    if not match:
        return None
    shape, size, library = match.group(1), int(match.group(2)), match.group(3)
    threads = int(match.group(4) or 1)

    def make(images):
        image = images[0]
        if shape == "median":
            if library == "cv":
                cv2 = _cv(threads)
                run = lambda: cv2.medianBlur(image, size)
            else:
                run = lambda: scipy.ndimage.median_filter(image, size)
            run.check = lambda: _inner_figures(run(), size)
            return run
        if library == "cv":
            cv2 = _cv(threads)
            if shape == "box":
                return lambda: cv2.blur(image, (size, size), borderType=cv2.BORDER_CONSTANT)
            row = _tent(size)
            kernel = np.outer(row, row).astype(np.float32)
            return lambda: cv2.filter2D(image, -1, kernel, borderType=cv2.BORDER_CONSTANT)
        if shape == "box":
            return lambda: scipy.ndimage.uniform_filter(image, size, mode="constant")
        row = _tent(size)

        def run():
            rows = scipy.ndimage.correlate1d(image, row, axis=1, mode="constant")
            return scipy.ndimage.correlate1d(rows, row, axis=0, mode="constant")

        return run

    return make


def average_cv(images):
    cv2 = _cv()

    def run():
        total = np.zeros(images[0].shape, np.float32)
        for image in images:
            cv2.accumulate(image, total)
        return (total / len(images)).astype(images[0].dtype)

    return run


def average_sp(images):
    stack = np.stack(images)
    return lambda: (stack.sum(axis=0, dtype=np.uint32) // len(images)).astype(images[0].dtype)


def subtract_cv(images):
    cv2, image, background = _cv(), images[0], images[1]
    return lambda: cv2.subtract(image, background)


def subtract_sp(images):
    image, background = images

    def run():
        out = np.subtract(image, background)
        out[image < background] = 0
        return out

    return run


def rot90_cv(images):
    cv2, image = _cv(), images[0]
    return lambda: cv2.rotate(image, cv2.ROTATE_90_CLOCKWISE)


def rot90_sp(images):
    image = images[0]
    return lambda: np.ascontiguousarray(np.rot90(image, -1))


def _table(image):
    return (np.arange(256 if image.dtype == np.uint8 else 65536) * 7 // 8 % 256).astype(np.uint8)


def lut_cv(images):
    cv2, image = _cv(), images[0]
    if image.dtype != np.uint8:
        raise SystemExit("OpenCV looks up 8-bit images only")
    table = _table(image)
    return lambda: cv2.LUT(image, table)


def lut_sp(images):
    image = images[0]
    table = _table(image)
    return lambda: np.take(table, image)


def shift8(images):
    # A camera's 8-bit frame shifted left by 2, held to 255 and stored inverted (0 white), as the DCAM grabber does.
    frame = images[0]
    out = np.empty_like(frame)

    def run():
        np.subtract(255, np.minimum(frame.astype(np.uint16) << 2, 255), out=out, casting="unsafe")

    run.check = lambda: " ".join(str(int(x)) for x in out.ravel()[:4])
    return run


def stats12(images):
    # The lowest and highest value of a 12-bit frame, and of its values that are neither 0 nor 4095.
    frame = images[0]
    figures = []

    def run():
        inner = frame[(frame != 0) & (frame != 4095)]
        figures[:] = [frame.min(), frame.max(), inner.min(), inner.max()]

    run.check = lambda: " ".join(str(int(x)) for x in figures)
    return run


def ratio_table(images):
    # Looks every pair of 8-bit values up in a 256 x 256 table, as table[numerator, denominator].
    numerator, denominator = images
    table = (np.arange(65536) * 7 // 8 % 256).astype(np.uint8).reshape(256, 256)
    return lambda: table[numerator, denominator]


def ratio_deep(images):
    # Maps the ratios of two 16-bit images onto 1 .. 65534 logarithmically over 0.1 .. 3.0: divide, log, scale.
    numerator, denominator = images
    scale = 65533.0 / (np.log(3.0) - np.log(0.1))
    offset = 1.5 - np.log(0.1) * scale

    def run():
        r = numerator / np.maximum(denominator, 1)
        return np.trunc(np.log(np.clip(r, 0.1, 3.0)) * scale + offset).astype(np.uint16)

    return run


def coloc16(images):
    # Colocalisation of two 16-bit images: the 512 x 512 scatter histogram and Pearson's correlation.
    x, y = (image.ravel() for image in images)

    def run():
        np.histogram2d(x, y, bins=512, range=[[0, 65536], [0, 65536]])
        return np.corrcoef(x, y)

    return run


def fret16(images):
    # Net FRET of 16-bit donor, acceptor and FRET images with bleed-through 0.3 of the acceptor and 0.2 of the
    # donor, every intensity above 100, the index mapped linearly from -20000 .. 40000 onto 16 bits (0 for a pixel
    # that fails a threshold or lies at or below the minimum, 65535 at or above the maximum).
    donor, acceptor, fret = images
    low, high = -20000.0, 40000.0

    def run():
        index = fret - 0.3 * acceptor - 0.2 * donor
        passing = (fret > 100) & (acceptor > 100) & (donor > 100) & (index > low)
        mapped = np.minimum((index - low) * (65535.0 / (high - low)), 65535.0)
        return np.where(passing, mapped, 0).astype(np.uint16)

    return run


def bayer_cv(images):
    # OpenCV's bilinear demosaic of an 8-bit mosaic with red first (its RGGB pattern) into 8-bit colour. Given
    # a result of ours after the mosaic (its 32-bit pixels as four images of bytes), the check compares them
    # inside a one-pixel border: the largest difference of red, of blue and of green at red and blue sites
    # (OpenCV rounds its means, we truncate them), and the count of green sites whose green is not the mean of
    # the sample and its four diagonal neighbours, truncated (OpenCV keeps the sample there).
    cv2, image = _cv(), images[0]
    run = lambda: cv2.cvtColor(image, cv2.COLOR_BayerRGGB2BGR)
    if len(images) == 5:

        def check():
            theirs = run().astype(np.int64)
            ours = np.concatenate([i.ravel() for i in images[1:]]).view(np.uint32).reshape(image.shape)
            red, green, blue = ((ours.astype(np.int64) >> shift) & 255 for shift in (16, 8, 0))
            inner = (slice(1, -1), slice(1, -1))
            rows, columns = np.indices(image.shape)
            green_site = ((rows + columns) % 2 == 1)[inner]
            largest = max(
                np.abs(red - theirs[:, :, 2])[inner].max(),
                np.abs(blue - theirs[:, :, 0])[inner].max(),
                np.abs(green - theirs[:, :, 1])[inner][~green_site].max(),
            )
            s = image.astype(np.int64)
            mean = (s[1:-1, 1:-1] + s[:-2, :-2] + s[:-2, 2:] + s[2:, :-2] + s[2:, 2:]) // 5
            return "%d %d" % (largest, ((green[inner] != mean) & green_site).sum())

        run.check = check
    return run


SQUARE = np.ones((3, 3), np.uint8)


def erode10_cv(images):
    # Ten passes of erosion by the full 3 x 3 square of a 0/1 image (outside pixels clear, as scipy's).
    cv2, image = _cv(), images[0]
    return lambda: cv2.erode(image, SQUARE, iterations=10, borderType=cv2.BORDER_CONSTANT, borderValue=0)


def dilate10_cv(images):
    cv2, image = _cv(), images[0]
    return lambda: cv2.dilate(image, SQUARE, iterations=10, borderType=cv2.BORDER_CONSTANT, borderValue=0)


def erode10_sp(images):
    image = images[0].astype(bool)
    return lambda: scipy.ndimage.binary_erosion(image, SQUARE.astype(bool), 10)


def dilate10_sp(images):
    image = images[0].astype(bool)
    return lambda: scipy.ndimage.binary_dilation(image, SQUARE.astype(bool), 10)


def features_sp(images):
    # One pass of the dilation that keeps objects apart: 4-connected objects, each grown by the square inside its
    # own box and painted over the earlier ones; added pixels that see two objects are dropped.
    source = images[0].astype(bool)
    square = SQUARE.astype(bool)

    def run():
        labels, _ = scipy.ndimage.label(source)
        painted = np.zeros(source.shape, np.int32)
        for k, box in enumerate(scipy.ndimage.find_objects(labels), start=1):
            rows = slice(max(box[0].start - 1, 0), box[0].stop + 1)
            cols = slice(max(box[1].start - 1, 0), box[1].stop + 1)
            painted[rows, cols][scipy.ndimage.binary_dilation(labels[rows, cols] == k, square)] = k
        high = scipy.ndimage.maximum_filter(painted, 3)
        low = -scipy.ndimage.maximum_filter(np.where(painted > 0, -painted, -(1 << 30)), 3)
        return (painted > 0) & ~(~source & (high > low))

    return run


OPERATIONS = {
    "linear_np": linear_np,
    "rings_cv": rings_cv,
    "flood4_cv": flood4_cv,
    "shift8": shift8,
    "stats12": stats12,
    "bayer_cv": bayer_cv,
    "ratio_table": ratio_table,
    "ratio_deep": ratio_deep,
    "coloc16": coloc16,
    "fret16": fret16,
    "histogram16": histogram16,
    "roi_stats16": roi_stats16,
    "objects16_cv": objects16_cv,
    "stable_argsort": stable_argsort,
    "objects16": objects16,
    "histograms32": histograms32,
    "invert32": invert32,
    "max": maximum,
    "masked_sum": masked_sum,
    "popular": popular,
    "blend3": blend3,
    "label4": label4,
    "ybarc": ybarc,
    "erode10_cv": erode10_cv,
    "dilate10_cv": dilate10_cv,
    "erode10_sp": erode10_sp,
    "dilate10_sp": dilate10_sp,
    "features_sp": features_sp,
}
OPERATIONS.update(
    {
        name: globals()[name]
        for base in ("correlate3", "correlate7", "average", "subtract", "rot90", "lut")
        for name in (base + "_cv", base + "_sp")
    }
)


def main():
    operation, path, dtype, height, width = sys.argv[1:6]
    layers = int(sys.argv[6]) if len(sys.argv) > 6 else 1
    shape = (int(height), int(width))
    data = np.fromfile(path, dtype=np.dtype(dtype))
    images = [data[i * shape[0] * shape[1] : (i + 1) * shape[0] * shape[1]].reshape(shape) for i in range(layers)]
    make = OPERATIONS.get(operation) or _sized(operation)
    if make is None:
        raise SystemExit("no such operation: " + operation)
    run = make(images)
    run()
    times = []
    deadline = time.perf_counter() + 1.0
    while len(times) < 5 or (time.perf_counter() < deadline and len(times) < 200):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    print(statistics.median(times))
    if hasattr(run, "check"):
        print(run.check())


if __name__ == "__main__":
    main()
