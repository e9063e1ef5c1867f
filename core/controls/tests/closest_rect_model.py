#!/usr/bin/env python3
"""Fits a grid of tool buttons to a rectangle, as a tool set's layout does, for seeded random cases.

Each line: n width height hgap vgap rows columns rectWidth rectHeight | rows columns right bottom
(the layout's rows and columns as the record keeps them, and the fitted rectangle from (0, 0))."""
import random
import sys


def ceil_div(n, d):
    return -(-n // d)


def fitted(n, length, cell):
    count = max(length // cell, 1)
    leftover = length - count * cell
    if 2 * leftover >= cell or (n % count != 0 and n % count <= count // 2):
        count += 1
    return count


def closest(n, bw, bh, hgap, vgap, rows, columns, width, height):
    cw, ch = bw + hgap, bh + vgap
    kept_rows, kept_columns = rows, columns
    if rows != 0:
        rows = ceil_div(n, columns)
    else:
        if height > width:
            rows = fitted(n, height, ch)
            columns = ceil_div(n, rows)
        else:
            columns = fitted(n, width, cw)
            rows = ceil_div(n, columns)
        rows = max(rows, 1)
        if columns < 2:
            columns, rows = 1, n
        if rows == 1:
            columns = n
        kept_rows, kept_columns = rows, columns
    return kept_rows, kept_columns, columns * cw + hgap, rows * ch + vgap


def main():
    count, seed = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    cases = [(7, 20, 20, 2, 2, 0, 0, 100, 30)]
    for _ in range(count):
        fixed = rng.random() < 0.2
        columns = rng.randint(1, 6)
        cases.append((rng.randint(1, 24), rng.randint(8, 40), rng.randint(8, 40), rng.randint(0, 6),
                      rng.randint(0, 6), rng.randint(1, 4) if fixed else 0, columns if fixed else 0,
                      rng.randint(1, 400), rng.randint(1, 400)))
    for case in cases:
        print(*case, "|", *closest(*case))


main()
