"""The ratio rules written once more in numpy, for the tests and the benchmark: the 256 x 256 table, the
per-pixel ratio of deep grey values and the intensity modulation of 32-bit words (0x00RRGGBB)."""

import numpy as np


def mapped(r, lo, hi, top, logarithmic):
    """Output values 0 .. top of ratios r for the range lo .. hi."""
    out = np.zeros(r.shape, np.int64)
    if hi > lo:
        steps = top - 2.0
        with np.errstate(divide='ignore', invalid='ignore'):
            if logarithmic:
                scale = steps / (np.log(hi) - np.log(lo))
                offset = 1.5 - np.log(lo) * scale
                position = np.log(np.where(r > 0, r, 1.0)) * scale + offset
            else:
                scale = steps / (hi - lo)
                offset = 1.5 - lo * scale
                position = r * scale + offset
        inside = (r >= lo) & (r <= hi)
        out[inside] = np.trunc(position[inside]).astype(np.int64)
    out[r > hi] = top
    return out


def table(logarithmic, minimum, maximum, tn, td):
    """Cell [n, d] for numerator level n and denominator level d."""
    lo, hi = max(0.0039, minimum), min(255.0, maximum)
    tn, td = tn & 0xFF, td & 0xFF
    n = np.arange(256)[:, None]
    d = np.arange(256)[None, :]
    passing = (n > tn) & (d > td)
    r = np.where(passing, n / np.maximum(d, 1), 0.0)
    t = mapped(r, lo, hi, 255, logarithmic)
    t[255, :] = np.where((tn < 255) & (d[0] > td), 255, 0)
    t[:, 255] = np.where(n[:, 0] > tn, 255, 0)
    return t.astype(np.uint8)


def deep(a, b, bits, logarithmic, minimum, maximum, tn, td):
    top = 2 ** bits - 1
    lo, hi = max(minimum, 1.0 / top), min(maximum, float(top))
    tn, td = tn % 2 ** bits, td % 2 ** bits
    a = a.astype(np.int64)
    b = b.astype(np.int64)
    passing = (a > tn) & (b > td)
    r = np.where(passing, a / np.maximum(b, 1), 0.0)
    out = mapped(r, lo, hi, top, logarithmic)
    out = np.where((b == top) & (a != top), np.where(a > tn, top, 0), out)
    out = np.where(a == top, 0 if tn == top else np.where(b > td, top, 0), out)
    out = np.where((a == 0) | (b == 0), 0, out)
    return out.astype(np.uint16)


def channels(w):
    w = w.astype(np.int64)
    return [(w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF]


def modulate(ratio, modulating):
    """The colour of ratio scaled by modulating's brightness over its intensity range (alpha left out)."""
    mr, mg, mb = channels(modulating)
    intensity = (mr + mg + mb) // 3
    spread = int(intensity.max()) - int(intensity.min())
    scale = 1.0 if spread < 1 else 1.0 / spread
    out = []
    for rc, mc in zip(channels(ratio), (mr, mg, mb)):
        product = rc.astype(np.float32) * mc.astype(np.float32)
        v = (product.astype(np.float64) * scale).astype(np.float32)
        out.append(np.where(v >= 255, 255, np.where(v <= 0, 0, np.trunc(v))).astype(np.int64))
    return ((out[0] << 16) | (out[1] << 8) | out[2]).astype(np.uint32)
