#!/usr/bin/env python3
"""The selection rules of a table as a set of cells, played over seeded random clicks and arrow keys.

Usage: table_selection_model.py rows columns sequences steps seed

Each sequence starts with a line "reset <flags>" (the table's selection flags; nothing selected). Then each step is
one line: "<action> | <selected cells> | <selection broadcasts>", where the action is "click <row> <col> <mods>"
(mods: none, shift, cmd, shiftcmd), "outside" (a click below the last row) or "key <left|right|up|down>", the cells
are "r,c" sorted by row then column ("-" for none), and the count is how many selection changes the step announces.
"""
import random
import sys

SINGLE, FIRST_REPLACES, ALWAYS_EXTEND, ALWAYS_RECT = 1, 2, 4, 8
ARROWS = {"left": (0, -1), "right": (0, 1), "up": (-1, 0), "down": (1, 0)}


class Table:
    def __init__(self, rows, cols, flags):
        self.rows, self.cols, self.flags = rows, cols, flags
        self.sel = set()
        self.broadcasts = 0

    def inside(self, cell):
        return 0 <= cell[0] < self.rows and 0 <= cell[1] < self.cols

    def select_block(self, top, left, bottom, right, extend):
        block = {(r, c) for r in range(top, bottom + 1) for c in range(left, right + 1)}
        self.sel = self.sel | block if extend else block
        self.broadcasts += 1

    def deselect(self, cell):
        self.sel.discard(cell)
        self.broadcasts += 1

    def anchor(self, cell, shift):
        if not shift or not self.sel:
            return cell
        top = min(r for r, _ in self.sel)
        left = min(c for _, c in self.sel)
        bottom = max(r for r, _ in self.sel)
        right = max(c for _, c in self.sel)
        if cell[0] >= top and cell[1] >= left and cell != (top, left):
            return (top, left)
        return (bottom, right)

    def click(self, cell, shift, command):
        single = self.flags & SINGLE
        extend_rect = bool(self.flags & ALWAYS_RECT or shift) and not command and not single
        extend = not single and bool(command or self.flags & ALWAYS_EXTEND)
        first_extend = extend and not self.flags & FIRST_REPLACES
        anchor = self.anchor(cell, shift)
        if extend_rect and shift:
            self.select_block(min(anchor[0], cell[0]), min(anchor[1], cell[1]), max(anchor[0], cell[0]),
                              max(anchor[1], cell[1]), first_extend)
        elif command and cell in self.sel:
            self.deselect(cell)
        else:
            self.select_block(cell[0], cell[1], cell[0], cell[1], first_extend)

    def click_outside(self):
        if self.sel:
            self.sel = set()
            self.broadcasts += 1

    def arrow(self, name):
        dv, dh = ARROWS[name]
        if not self.sel:
            target = (0, 0)
        elif len(self.sel) == 1:
            (r, c), = self.sel
            target = (r + dv, c + dh)
        else:
            return
        if self.inside(target):
            self.select_block(target[0], target[1], target[0], target[1], False)


def cells_text(sel):
    return " ".join("%d,%d" % cell for cell in sorted(sel)) or "-"


def main():
    rows, cols, sequences, steps, seed = (int(a) for a in sys.argv[1:6])
    rng = random.Random(seed)
    out = []
    for _ in range(sequences):
        flags = rng.choice([0, 0, SINGLE, FIRST_REPLACES, ALWAYS_EXTEND, ALWAYS_RECT, ALWAYS_EXTEND | FIRST_REPLACES,
                            ALWAYS_RECT | ALWAYS_EXTEND, SINGLE | ALWAYS_EXTEND])
        table = Table(rows, cols, flags)
        out.append("reset %d" % flags)
        for _ in range(steps):
            before = table.broadcasts
            kind = rng.random()
            if kind < 0.75:
                cell = (rng.randrange(rows), rng.randrange(cols))
                mods = rng.choice(["none", "none", "shift", "shift", "cmd", "cmd", "shiftcmd"])
                table.click(cell, "shift" in mods, "cmd" in mods)
                action = "click %d %d %s" % (cell[0], cell[1], mods)
            elif kind < 0.8:
                table.click_outside()
                action = "outside"
            else:
                name = rng.choice(sorted(ARROWS))
                table.arrow(name)
                action = "key " + name
            out.append("%s | %s | %d" % (action, cells_text(table.sel), table.broadcasts - before))
    print("\n".join(out))


if __name__ == "__main__":
    main()
