#!/usr/bin/env python3
"""Writes a log of random run-array operations with the results a plain list of values gives.

Usage: run_array_model.py OPERATIONS SEED

One operation a line, "<operation> <arguments> | <expected>":
    insert INDEX VALUE COUNT | broadcasts     set INDEX VALUE | broadcasts     delete INDEX | broadcasts
    dispose | broadcasts                      get INDEX | value                sum FIRST LAST | sum
    find SUM | index                          values | count and every value in order
Broadcasts are the change codes a dependent hears, each with its number: RUN0 and the new count, RUN1 and the
index of the value set. Indexes run from 1; the log also asks for indexes and ranges outside the values.
"""
import random
import sys


class Model:
    def __init__(self):
        self.values = []

    def insert(self, index, value, count):
        if count < 1:
            return []
        n = len(self.values)
        if 1 <= index <= n:
            self.values[index - 1:index - 1] = [value] * count
            return ["RUN1", index, "RUN0", len(self.values)]
        self.values.extend([value] * count)
        return ["RUN0", len(self.values)]

    def set(self, index, value):
        if not 1 <= index <= len(self.values):
            return []
        self.values[index - 1] = value
        return ["RUN1", index]

    def delete(self, index):
        if not 1 <= index <= len(self.values):
            return []
        del self.values[index - 1]
        return ["RUN0", len(self.values)]

    def dispose(self):
        self.values = []
        return ["RUN0", 0]

    def get(self, index):
        return self.values[index - 1] if 1 <= index <= len(self.values) else 0

    def sum(self, first, last):
        first = max(first, 1)
        last = min(last, len(self.values))
        return sum(self.values[first - 1:last]) if first <= last else 0

    def find(self, target):
        """The first index whose running sum reaches target (values are never negative here)."""
        if not self.values or target > sum(self.values):
            return -1
        if target <= 0:
            # Reached within the first run: its last index less the whole values the sum falls short by.
            first = self.values[0]
            length = next((i for i, v in enumerate(self.values) if v != first), len(self.values))
            return 1 if first == 0 else length - (length * first - target) // first
        running = 0
        for index, value in enumerate(self.values, 1):
            running += value
            if running >= target:
                return index
        return -1


def main():
    operations, seed = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    model = Model()
    lines = []

    def log(*words):
        lines.append(" ".join(str(w) for w in words))

    for _ in range(operations):
        n = len(model.values)
        total = sum(model.values)
        value = rng.choice([0, 1, 2, 2, 3, 3, 3, 7, 1000])
        kind = rng.choices(["insert", "set", "delete", "dispose", "get", "sum", "find"],
                           [30, 25, 25, 1, 6, 8, 8])[0]
        if kind == "insert":
            index, count = rng.randint(-1, n + 2), rng.choice([0, 1, 1, 1, 2, 5])
            log("insert", index, value, count, "|", *model.insert(index, value, count))
        elif kind == "set":
            index = rng.randint(0, n + 1)
            log("set", index, value, "|", *model.set(index, value))
        elif kind == "delete":
            index = rng.randint(0, n + 1)
            log("delete", index, "|", *model.delete(index))
        elif kind == "dispose":
            log("dispose", "|", *model.dispose())
        elif kind == "get":
            index = rng.randint(-1, n + 1)
            log("get", index, "|", model.get(index))
        elif kind == "sum":
            first = rng.randint(-2, n + 2)
            last = rng.randint(first - 2, n + 3)
            log("sum", first, last, "|", model.sum(first, last))
        else:
            target = rng.randint(-3, total + 3)
            log("find", target, "|", model.find(target))
        log("values", "|", len(model.values), *model.values)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
