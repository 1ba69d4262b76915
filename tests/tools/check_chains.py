#!/usr/bin/env python3
"""Replays the chains of vok's trial steps (`/Oj /P`), independently.

usage: check_chains.py VOK QUESTIONS.txt [LIMIT] [extra vok options]

For every solved question among the first LIMIT, each trial step's chains
are replayed link by link on a board of their own: the placed numbers of
the question and the steps before, and the candidates the step saw. A
chain starts from the board of the chain above it (the step's own board
for the step's chains), places its assumption (which must be an open
candidate, and not the answer's number) and then checks every link on the
board as the links before it left it:
- a placement by its stated method: the last empty cell of its unit (every
  other cell filled, the number missing); only place by the placed numbers
  (every other open cell of the unit sees the number placed); only number
  for the cell (every other number placed among its peers); a hidden single
  (no other cell of the unit has the number as a candidate); a single
  candidate (the cell's only candidate);
- a removal by its stated method, on the board's candidates: a box/line
  reduction or pointing (the number's candidate cells in the first unit all
  lie in the second; what it takes lies in the second and not the first); a
  naked pair (two open cells of the unit with no candidates but the two
  numbers; what it takes lies in the unit outside them); each candidate
  taken is there to take;
- the end: a cell that is open with no candidate left; a unit where the
  number is neither placed nor a candidate; or trials: an open cell whose
  candidates are all among the numbers, with one chain for each of them
  that again ends in a contradiction. A chain cut short ("cut") is counted,
  not passed.
The chains of a step are one for each candidate of its cell but the number
it places. Prints "N passed, N failed, N chains, N cut" and exits 1 on any
failure.
"""
import json
import os
import sys

from corpus_sample import run_records, truth_of, value

DIGITS = ".123456789abcdefghijklmnop"
LINE_MASK_PLACE = ("m2B", "m2R", "m2C")
LAST_CELL = ("m1R", "m1C", "m1B")
HIDDEN = ("m3R", "m3B")
REDUCTIONS = ("m3sr", "m3sc", "m3sbr", "m3sbc")
PAIRS = ("m6r", ",m6c", "m6b")


class Grid:
    def __init__(self, n):
        self.n = n
        self.side = n * n
        s = self.side
        self.units = {}
        for i in range(s):
            self.units[("row", i)] = [i * s + c for c in range(s)]
            self.units[("column", i)] = [r * s + i for r in range(s)]
            r0, c0 = (i // n) * n, (i % n) * n
            self.units[("box", i)] = [(r0 + a) * s + c0 + b for a in range(n) for b in range(n)]
        self.peer_sets = []
        for cell in range(s * s):
            r, c = divmod(cell, s)
            b = (r // n) * n + c // n
            p = set(self.units[("row", r)]) | set(self.units[("column", c)]) | set(self.units[("box", b)])
            p.discard(cell)
            self.peer_sets.append(p)


class Board:
    """Placed numbers and candidate sets, placed by the rules alone."""

    def __init__(self, grid, nums, cands):
        self.grid = grid
        self.nums = list(nums)
        self.cands = [set(c) for c in cands]

    def copy(self):
        return Board(self.grid, self.nums, self.cands)

    def place(self, cell, n):
        self.nums[cell] = n
        self.cands[cell] = set()
        for q in self.grid.peer_sets[cell]:
            self.cands[q].discard(n)


def cell_of(side, rc):
    return (rc[0] - 1) * side + rc[1] - 1


def name(side, cell):
    return "r%dc%d" % (cell // side + 1, cell % side + 1)


class Checker:
    def __init__(self, grid, answer):
        self.grid = grid
        self.answer = answer
        self.errors = []
        self.chains = 0
        self.cut = 0

    def fail(self, where, text):
        self.errors.append(where + ": " + text)

    def check_place(self, b, link, where):
        g, side = self.grid, self.grid.side
        r, c, n = link["place"]
        cell = cell_of(side, (r, c))
        tag = link["tag"]
        if b.nums[cell] != 0 or n not in b.cands[cell]:
            return self.fail(where, "%s places %d at %s, not an open candidate" % (tag, n, name(side, cell)))
        units = [g.units[(k, i - 1)] for k, i in link["units"]]
        if tag in LAST_CELL + LINE_MASK_PLACE + HIDDEN:
            if len(units) != 1 or cell not in units[0]:
                return self.fail(where, "%s at %s outside its unit" % (tag, name(side, cell)))
            unit = units[0]
            if any(b.nums[q] == n for q in unit):
                return self.fail(where, "%s: %d already placed in its unit" % (tag, n))
            others = [q for q in unit if q != cell and b.nums[q] == 0]
            if tag in LAST_CELL and others:
                return self.fail(where, "%s: %s is not the unit's last empty cell" % (tag, name(side, cell)))
            if tag in LINE_MASK_PLACE:
                for q in others:
                    if not any(b.nums[p] == n for p in g.peer_sets[q]):
                        return self.fail(where, "%s: %s could still take %d" % (tag, name(side, q), n))
            if tag in HIDDEN:
                for q in others:
                    if n in b.cands[q]:
                        return self.fail(where, "%s: %s still has %d" % (tag, name(side, q), n))
        elif tag == "m1x":
            seen = {b.nums[p] for p in g.peer_sets[cell]}
            if not set(range(1, side + 1)) - {n} <= seen:
                return self.fail(where, "m1x: the peers of %s do not hold every other number" % name(side, cell))
        elif tag == "m4 ":
            if b.cands[cell] != {n}:
                return self.fail(where, "m4: %s has candidates %s" % (name(side, cell), sorted(b.cands[cell])))
        else:
            return self.fail(where, "placement by unknown method %r" % tag)
        b.place(cell, n)

    def check_remove(self, b, link, where):
        g, side = self.grid, self.grid.side
        tag = link["tag"]
        units = [g.units[(k, i - 1)] for k, i in link["units"]]
        pattern = [cell_of(side, rc) for rc in link["cells"]]
        numbers = set(link["numbers"])
        taken = [(cell_of(side, (r, c)), n) for r, c, n in link["removed"]]
        if tag in REDUCTIONS:
            if len(units) != 2 or len(numbers) != 1:
                return self.fail(where, "%s: not two units and one number" % tag)
            (k,) = numbers
            if any(b.nums[q] == k for q in units[0]):
                return self.fail(where, "%s: %d is placed in its first unit" % (tag, k))
            places = [q for q in units[0] if k in b.cands[q]]
            if any(q not in units[1] for q in places):
                return self.fail(where, "%s: %d has places outside the second unit" % (tag, k))
            for q, n in taken:
                if n != k or q not in units[1] or q in units[0]:
                    return self.fail(where, "%s: takes %d from %s outside its place" % (tag, n, name(side, q)))
        elif tag in PAIRS:
            if len(units) != 1 or len(pattern) != 2 or len(numbers) != 2:
                return self.fail(where, "%s: not one unit, two cells and two numbers" % tag)
            for p in pattern:
                if p not in units[0] or b.nums[p] != 0 or not b.cands[p] or not b.cands[p] <= numbers:
                    return self.fail(where, "%s: %s is not one of a pair" % (tag, name(side, p)))
            for q, n in taken:
                if n not in numbers or q not in units[0] or q in pattern:
                    return self.fail(where, "%s: takes %d from %s outside its place" % (tag, n, name(side, q)))
        else:
            return self.fail(where, "removal by unknown method %r" % tag)
        for q, n in taken:
            if n not in b.cands[q]:
                return self.fail(where, "%s: %d is no candidate of %s" % (tag, n, name(side, q)))
            b.cands[q].discard(n)

    def check_chain(self, board, chain, where, expect_cell):
        """Replays one chain on a copy of board; True when it holds."""
        side = self.grid.side
        self.chains += 1
        r, c, v = chain["assume"]
        cell = cell_of(side, (r, c))
        where = "%s, if r%dc%d=%d" % (where, r, c, v)
        if cell != expect_cell:
            self.fail(where, "assumes another cell")
            return False
        b = board.copy()
        if b.nums[cell] != 0 or v not in b.cands[cell]:
            self.fail(where, "the assumption is no open candidate")
            return False
        b.place(cell, v)
        before = len(self.errors)
        for k, link in enumerate(chain["links"]):
            at = "%s link %d" % (where, k + 1)
            if "place" in link:
                self.check_place(b, link, at)
            else:
                self.check_remove(b, link, at)
            if len(self.errors) > before:
                return False
        end = chain["end"]
        kind = end["kind"]
        if kind == "no_candidate":
            q = cell_of(side, end["cell"])
            if b.nums[q] != 0 or b.cands[q]:
                self.fail(where, "%s is filled or keeps candidates" % name(side, q))
                return False
            return True
        if kind == "no_place":
            (unit_kind, index), n = end["unit"], end["number"]
            unit = self.grid.units[(unit_kind, index - 1)]
            if any(b.nums[q] == n or n in b.cands[q] for q in unit):
                self.fail(where, "%d still has a place in %s %d" % (n, unit_kind, index))
                return False
            return True
        if kind == "trials":
            q = cell_of(side, end["cell"])
            numbers = end["numbers"]
            if b.nums[q] != 0 or not b.cands[q] <= set(numbers):
                self.fail(where, "trials at %s do not cover its candidates" % name(side, q))
                return False
            assumed = [ch["assume"][2] for ch in end["chains"]]
            if sorted(assumed) != sorted(numbers):
                self.fail(where, "trials at %s: chains for %s, not %s" % (name(side, q), assumed, numbers))
                return False
            ok = True
            for ch in end["chains"]:
                ok = self.check_chain(b, ch, where, q) and ok
            return ok
        if kind == "cut":
            self.cut += 1
            return True
        self.fail(where, "unknown end %r" % kind)
        return False

    def check_record(self, rec):
        g, side = self.grid, self.grid.side
        nums = [DIGITS.index(ch) if ch in DIGITS else 0 for ch in rec["question"]]
        where = "question %d" % rec["index"]
        for k, step in enumerate(rec.get("steps", [])):
            row, col, num, tag = step[0], step[1], step[2], step[4]
            cell = (row - 1) * side + col - 1
            if tag.startswith("m9:"):
                at = "%s step %d (r%dc%d=%d)" % (where, k + 1, row, col, num)
                if len(step) < 10:
                    self.fail(at, "a trial step without chains")
                else:
                    cands = [set(DIGITS.index(ch) for ch in part) for part in step[8].split(",")]
                    board = Board(g, nums, cands)
                    rejected = sorted(cands[cell] - {num})
                    assumed = [ch["assume"][2] for ch in step[9]]
                    if assumed != rejected:
                        self.fail(at, "chains for %s, candidates rejected %s" % (assumed, rejected))
                    for ch in step[9]:
                        if ch["assume"][2] == self.answer[cell]:
                            self.fail(at, "a chain rejects the answer's number")
                        self.check_chain(board, ch, at, cell)
            nums[cell] = num


def main():
    vok, path = sys.argv[1], sys.argv[2]
    limit = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3].isdigit() else 0
    extra = [a for a in sys.argv[3:] if not a.isdigit()]
    truth = truth_of(path)
    lines = run_records(vok, path, limit, extra)
    passed = failed = chains = cut = 0
    for line in lines:
        if not line.startswith("{"):
            continue
        rec = json.loads(line)
        index = rec["index"]
        if (limit and index > limit) or rec["result"] != "solved" or index > len(truth):
            continue
        n = int(truth[index - 1][1])
        checker = Checker(Grid({9: 3, 16: 4, 25: 5}[n]), [value(ch) for ch in truth[index - 1][4]])
        checker.check_record(rec)
        chains += checker.chains
        cut += checker.cut
        if checker.errors:
            failed += 1
            for e in checker.errors[:5]:
                print(os.path.basename(path) + ": " + e)
        else:
            passed += 1
    if passed + failed == 0:
        print("no solved question checked")
        failed = 1
    print("%d passed, %d failed, %d chains, %d cut" % (passed, failed, chains, cut))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
