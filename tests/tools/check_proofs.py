#!/usr/bin/env python3
"""Checks the proofs that `vok /Oj /P` gives with its steps, independently.

usage: check_proofs.py VOK QUESTIONS.txt [LIMIT] [extra vok options]

Runs vok on the first LIMIT questions (one-line or item-line files alike:
the questions are written back one per line from the truth file) and, for
every solved question, replays its steps on a board of its own and checks:
- the candidates before a step agree with the board replayed so far (a
  filled cell has none, an open cell none that its row, column or box
  holds) and keep the true answer's number;
- the step places the true answer's number, and its proof holds: a single
  in a unit has no other place for the number there (by the candidates for
  a hidden single, by the placed numbers for the line-mask rungs), the
  proof cells hold the number placed and see the unit's other open cells;
  a cell's only number has all others among the proof cells, which are its
  peers; a single candidate is the cell's only candidate;
- every removal takes a candidate that the true answer does not need, lies
  where its method works (a reduction: inside the second unit, outside the
  first; a pair: in its unit, outside the pair), and rests on a pattern
  that the candidates allow (a pair's cells inside its unit, a reduction's
  cells inside both units), and is gone from the candidates at the step.
Prints "N passed, N failed" (questions) and exits 1 on any failure.
"""
import json
import os
import sys

from corpus_sample import run_records, truth_of, value

DIGITS = ".123456789abcdefghijklmnop"


class Grid:
    def __init__(self, n):
        self.n = n
        self.side = n * n

    def unit_cells(self, kind, index):
        s, n = self.side, self.n
        if kind == "row":
            return [index * s + c for c in range(s)]
        if kind == "column":
            return [r * s + index for r in range(s)]
        r0, c0 = (index // n) * n, (index % n) * n
        return [(r0 + i) * s + c0 + j for i in range(n) for j in range(n)]

    def peers(self, cell):
        s, n = self.side, self.n
        r, c = divmod(cell, s)
        b = (r // n) * n + c // n
        out = set(self.unit_cells("row", r)) | set(self.unit_cells("column", c)) | set(self.unit_cells("box", b))
        out.discard(cell)
        return out


def check_record(rec, answer, grid, errors):
    side = grid.side
    board = [DIGITS.index(ch) if ch in DIGITS else 0 for ch in rec["question"]]
    where = "question %d" % rec["index"]
    for k, step in enumerate(rec.get("steps", [])):
        if len(step) < 9:
            errors.append("%s step %d: no proof" % (where, k + 1))
            return
        row, col, num, _level, tag, _reason, proof, removals, cands = step[:9]
        cell = (row - 1) * side + (col - 1)
        at = "%s step %d (%s r%dc%d=%d)" % (where, k + 1, tag, row, col, num)
        cand = [set(DIGITS.index(ch) for ch in part) for part in cands.split(",")]
        if len(cand) != side * side:
            errors.append(at + ": %d candidate cells" % len(cand))
            return
        for i in range(side * side):
            if board[i]:
                if cand[i]:
                    errors.append(at + ": filled r%dc%d has candidates" % divmod(i, side))
                continue
            held = {board[q] for q in grid.peers(i)}
            if cand[i] & held:
                errors.append(at + ": r%dc%d keeps a placed number" % (i // side + 1, i % side + 1))
            if answer[i] not in cand[i]:
                errors.append(at + ": r%dc%d lost its answer" % (i // side + 1, i % side + 1))
        if answer[cell] != num:
            errors.append(at + ": not the answer's number")
        for rm in removals:
            units = [grid.unit_cells(kind, index - 1) for kind, index in rm["units"]]
            pattern = [(r - 1) * side + (c - 1) for r, c in rm["cells"]]
            for r, c, n in rm["removed"]:
                i = (r - 1) * side + (c - 1)
                if answer[i] == n:
                    errors.append(at + ": %s took the answer's %d from r%dc%d" % (rm["tag"], n, r, c))
                if n in cand[i]:
                    errors.append(at + ": %s removal of %d at r%dc%d still a candidate" % (rm["tag"], n, r, c))
                if n not in rm["numbers"]:
                    errors.append(at + ": %s removed a number outside its pattern" % rm["tag"])
                if rm["tag"] in ("m3sr", "m3sc", "m3sbr", "m3sbc"):
                    if i not in units[1] or i in units[0]:
                        errors.append(at + ": %s removal at r%dc%d outside its place" % (rm["tag"], r, c))
                else:
                    if i not in units[0] or i in pattern:
                        errors.append(at + ": %s removal at r%dc%d outside its place" % (rm["tag"], r, c))
            if rm["tag"] in ("m3sr", "m3sc", "m3sbr", "m3sbc"):
                if len(units) != 2 or len(rm["numbers"]) != 1 or not pattern or any(
                        p not in units[0] or p not in units[1] or board[p] for p in pattern):
                    errors.append(at + ": %s pattern not inside both units" % rm["tag"])
            else:
                if len(pattern) != 2 or len(rm["numbers"]) != 2 or any(p not in units[0] or board[p] for p in pattern):
                    errors.append(at + ": %s pair not inside its unit" % rm["tag"])
        # The step's own proof.
        pcells = [(r - 1) * side + (c - 1) for r, c in proof["cells"]]
        if tag.startswith("m9:"):
            if num not in proof["numbers"]:
                errors.append(at + ": trial numbers lack the number")
        elif proof["units"]:
            kind, index = proof["units"][0]
            unit = grid.unit_cells(kind, index - 1)
            if cell not in unit or proof["numbers"] != [num]:
                errors.append(at + ": unit or number wrong")
            others = [i for i in unit if i != cell and not board[i]]
            if tag.startswith("m1"):
                if others:
                    errors.append(at + ": last cell with other open cells")
            for p in pcells:
                if board[p] != num:
                    errors.append(at + ": proof cell r%dc%d does not hold the number" % divmod(p, side))
            for i in others:
                blocked = any(p in grid.peers(i) for p in pcells)
                if tag.startswith("m3"):
                    if num in cand[i]:
                        errors.append(at + ": r%dc%d still has the number" % (i // side + 1, i % side + 1))
                elif not blocked:
                    errors.append(at + ": r%dc%d not blocked by a proof cell" % (i // side + 1, i % side + 1))
        elif tag == "m1x":
            seen = {board[p] for p in pcells}
            if any(p not in grid.peers(cell) for p in pcells) or seen | {num} != set(range(1, side + 1)):
                errors.append(at + ": the proof cells do not hold every other number")
        elif tag == "m4 ":
            if cand[cell] != {num}:
                errors.append(at + ": not the only candidate")
        board[cell] = num


def main():
    vok, path = sys.argv[1], sys.argv[2]
    limit = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3].isdigit() else 0
    extra = [a for a in sys.argv[3:] if not a.isdigit()]
    truth = truth_of(path)
    if limit:
        truth = truth[:limit]
    lines = run_records(vok, path, limit, extra)
    passed = failed = 0
    for line in lines:
        if not line.startswith("{"):
            continue
        rec = json.loads(line)
        index = rec["index"]
        if limit and index > limit:
            break
        if rec["result"] != "solved" or index > len(truth):
            continue
        parts = truth[index - 1]
        n = int(parts[1])
        grid = Grid({9: 3, 16: 4, 25: 5}[n])
        answer = [value(ch) for ch in parts[4]]
        errors = []
        check_record(rec, answer, grid, errors)
        if errors:
            failed += 1
            for e in errors[:5]:
                print(os.path.basename(path) + ": " + e)
        else:
            passed += 1
    if passed + failed == 0:
        print("no solved question checked")
        failed = 1
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
