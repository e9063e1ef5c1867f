#!/usr/bin/env python3
"""The reference for the route ordering benchmark: a 2-opt tour in numpy on the same points.

Usage: route_reference.py <points file> <count>
The file holds count (x, y) pairs of little-endian float32 micrometres. Starting from the points in file order,
the closed tour is improved by the best 2-opt exchange for each edge in turn until a whole pass finds none.
Prints the seconds it took and the length of the tour.
"""
import sys
import time

import numpy as np


def two_opt(points):
    n = len(points)
    tour = np.arange(n)
    improved = True
    while improved:
        improved = False
        for i in range(n - 2):
            a, b = points[tour[i]], points[tour[i + 1]]
            c = points[tour[i + 2:]]
            d = points[np.roll(tour, -1)[i + 2:]]
            if i == 0:
                c, d = c[:-1], d[:-1]
            gain = (np.hypot(*(a - c).T) + np.hypot(*(b - d).T)
                    - np.hypot(*(a - b)) - np.hypot(*(c - d).T))
            j = int(np.argmin(gain))
            if gain[j] < -1e-6:
                j += i + 2
                tour[i + 1:j + 1] = tour[i + 1:j + 1][::-1].copy()
                improved = True
    return tour


def length(points, tour):
    ordered = points[tour]
    return float(np.hypot(*(ordered - np.roll(ordered, -1, axis=0)).T).sum())


def main():
    count = int(sys.argv[2])
    points = np.fromfile(sys.argv[1], dtype="<f4", count=2 * count).reshape(count, 2).astype(np.float64)
    start = time.perf_counter()
    tour = two_opt(points)
    seconds = time.perf_counter() - start
    print(seconds, length(points, tour))


if __name__ == "__main__":
    main()
