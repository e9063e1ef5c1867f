"""The FRET index written once more in numpy, for the tests and the benchmark: the four formulas over donor,
acceptor and FRET intensities, the thresholds, and the linear or logarithmic mapping onto 0 .. 65535."""

import numpy as np


def intensities(stored, bits):
    """8-bit bytes index a grey table whose entry 0 is white; deep values are intensities."""
    return 255 - stored.astype(np.int64) if bits == 8 else stored.astype(np.int64)


def index(method, d, a, f, ab, db):
    d, a, f = d.astype(np.float64), a.astype(np.float64), f.astype(np.float64)
    net = f - ab * a - db * d
    with np.errstate(divide='ignore', invalid='ignore'):
        if method == 1:
            return net
        if method == 2:
            return net / (a * d)
        if method == 3:
            return net / np.sqrt(a * d)
        return net / d


def passing(d, a, f, td, ta, tf):
    return (f > tf) & (a > ta) & (d > td)


def fret(method, d, a, f, bits, ab, db, td, ta, tf, lo, hi, logarithmic):
    d, a, f = (intensities(v, bits) for v in (d, a, f))
    x = index(method, d, a, f, ab, db)
    with np.errstate(divide='ignore', invalid='ignore'):
        if logarithmic:
            offset = np.log(lo)
            scale = (1.0 / (np.log(hi) - offset)) * 65535.0
            position = (np.log(np.where(x > 0, x, 1.0)) - offset) * scale
        else:
            scale = (1.0 / (hi - lo)) * 65535.0
            position = (x - lo) * scale
    inside = ~np.isnan(x) & (x > lo) & (x < hi)
    out = np.zeros(x.shape, np.int64)
    out[inside] = np.clip(np.trunc(position[inside]), 0, 65535).astype(np.int64)
    out[~np.isnan(x) & (x > lo) & (x >= hi)] = 65535
    out[~passing(d, a, f, td, ta, tf)] = 0
    return out.astype(np.uint16)


def preflight(method, d, a, f, bits, ab, db, td, ta, tf):
    d, a, f = (intensities(v, bits) for v in (d, a, f))
    x = index(method, d, a, f, ab, db)[passing(d, a, f, td, ta, tf)]
    x = x[~np.isnan(x)]
    top = 255.0 if bits == 8 else 65535.0
    lowest = min(top, x.min()) if x.size else top
    highest = max(-top, x.max()) if x.size else -top
    return min(lowest, highest), max(lowest, highest)


def tested_range(low, high, logarithmic):
    """An output range inside the values found, so that every branch of the mapping is taken."""
    span = high - low
    return (high * 1e-3, high * 0.8) if logarithmic else (low + 0.2 * span, low + 0.8 * span)


def every_method(d, a, f, bits, ab, db, td, ta, tf):
    """For methods 1 to 4: the pre-flight range, then the linear and logarithmic outputs over tested ranges."""
    for method in range(1, 5):
        low, high = preflight(method, d, a, f, bits, ab, db, td, ta, tf)
        print('%.17g %.17g' % (low, high))
        for logarithmic in (False, True):
            lo, hi = tested_range(low, high, logarithmic)
            out = fret(method, d, a, f, bits, ab, db, td, ta, tf, lo, hi, logarithmic)
            print(' '.join(str(v) for v in out))
