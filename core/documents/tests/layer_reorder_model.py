#!/usr/bin/env python3
"""Where the layer list puts dragged layers, as the user sees it: the selected layers leave their places and land,
in the order they had, directly below the layer they were dropped on.

Usage: layer_reorder_model.py cases layers seed

Each line is one case: "<selected positions> | <target position> | <resulting order>", positions 1-based from the
top of the list, the order as the layers' original positions.
"""
import random
import sys


def reorder(order, selected, target):
    rest = [layer for layer in order if layer not in selected]
    moved = [layer for layer in order if layer in selected]
    at = rest.index(target) + 1
    return rest[:at] + moved + rest[at:]


def main():
    cases, count, seed = (int(arg) for arg in sys.argv[1:4])
    rng = random.Random(seed)
    order = list(range(1, count + 1))
    for _ in range(cases):
        selected = sorted(rng.sample(order, rng.randint(1, count - 1)))
        target = rng.choice([layer for layer in order if layer not in selected])
        result = reorder(order, set(selected), target)
        print(" ".join(map(str, selected)), "|", target, "|", " ".join(map(str, result)))


if __name__ == "__main__":
    main()
