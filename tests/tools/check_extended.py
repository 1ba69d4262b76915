#!/usr/bin/env python3
"""Replays the removals of `vok /Oj /P /X` and re-derives each one, independently.

usage: check_extended.py VOK QUESTIONS.txt [LIMIT | every:N] [extra vok options]

Runs vok with /X on the first LIMIT questions (or, with LIMIT as "every:N",
on every N-th question) and, for every solved one, keeps the candidates of
its own board from the question on: every placement takes its number from
the peers, every removal takes what it lists. For each removal of the
extended ladder it re-derives, from the candidates just before it and the
pattern cells, numbers and units it names, that the technique it names
allows exactly that: a fish's lines hold the number only in its cover
lines, a chain's strong links are the only two places of the number in a
unit, a wing's cells have the candidates the wing needs and every cell
that loses a candidate sees the cells it must see. It checks as well that
no removal takes the true answer's number, that every placement is the
true answer's, and that the candidates replayed agree with the candidates
that each step reports. A question with more than one completion must end
vague, as without /X. Prints "N passed, N failed" (questions) and the
number of extended removals seen; exits 1 on any failure.
"""
import json
import os
import subprocess
import sys
import tempfile
from itertools import combinations

from corpus_sample import truth_of, value

DIGITS = ".123456789abcdefghijklmnop"



class Grid:
    def __init__(self, n):
        self.n, self.side = n, n * n
        s = self.side
        self.rows = [[r * s + c for c in range(s)] for r in range(s)]
        self.cols = [[r * s + c for r in range(s)] for c in range(s)]
        self.boxes = [[((b // n) * n + i) * s + (b % n) * n + j for i in range(n) for j in range(n)] for b in range(s)]
        self.units = {"row": self.rows, "column": self.cols, "box": self.boxes}
        self.peers = []
        for i in range(s * s):
            r, c = divmod(i, s)
            seen = set(self.rows[r]) | set(self.cols[c]) | set(self.boxes[(r // n) * n + c // n])
            seen.discard(i)
            self.peers.append(seen)
        self.units_of = [[u for u in self.all_units() if i in u] for i in range(s * s)]

    def rc(self, i):
        return divmod(i, self.side)

    def box(self, i):
        r, c = divmod(i, self.side)
        return (r // self.n) * self.n + c // self.n

    def sees(self, a, b):
        return b in self.peers[a]

    def all_units(self):
        return self.rows + self.cols + self.boxes


def places(cand, unit, d):
    return [i for i in unit if d in cand[i]]


def strong(grid, cand, a, b, d):
    """a and b are the only places of d in a unit they share."""
    if a == b:
        return False
    for unit in grid.units_of[a]:
        if b in unit and set(places(cand, unit, d)) == {a, b}:
            return True
    return False


def derive(tag, grid, cand, pattern, numbers, units, removed):
    """Why the removal does not follow, or None when it does."""
    side = grid.side
    seen_by = lambda cells: [i for i in grid.peers[cells[0]] if all(grid.sees(i, p) for p in cells[1:])]
    if tag[:2] in ("x2", "x3", "x4"):
        size = int(tag[1])
        if len(numbers) != 1:
            return "a fish on more than one number"
        d = numbers[0]
        base_kind, cover_kind = ("row", "column") if tag[2] == "r" else ("column", "row")
        key = (lambda i: grid.rc(i)[0]) if base_kind == "row" else (lambda i: grid.rc(i)[1])
        cross = (lambda i: grid.rc(i)[1]) if base_kind == "row" else (lambda i: grid.rc(i)[0])
        base = sorted({key(p) for p in pattern})
        cover = sorted({cross(p) for p in pattern})
        if len(base) != size or len(cover) != size:
            return "pattern not %d lines by %d" % (size, size)
        for line in base:
            at = places(cand, grid.units[base_kind][line], d)
            if any(cross(i) not in cover for i in at) or len(at) < 1:
                return "base line %d holds %d outside the cover" % (line + 1, d)
        for r, c, n in removed:
            i = r * side + c
            if n != d or cross(i) not in cover or key(i) in base:
                return "r%dc%d is not in a cover line outside the base" % (r + 1, c + 1)
        return None
    if tag in ("xsky", "xkite"):
        if len(pattern) != 4 or len(numbers) != 1:
            return "not four cells on one number"
        d = numbers[0]
        e1, a1, a2, e2 = pattern
        if not (strong(grid, cand, e1, a1, d) and strong(grid, cand, a2, e2, d) and grid.sees(a1, a2)):
            return "not strong, weak, strong"
        (r1, c1), (r2, c2) = grid.rc(e1), grid.rc(a1)
        (r3, c3), (r4, c4) = grid.rc(a2), grid.rc(e2)
        if tag == "xsky":
            rows = r1 == r2 and r3 == r4 and c2 == c3 and r1 != r3
            cols = c1 == c2 and c3 == c4 and r2 == r3 and c1 != c3
            if not (rows or cols):
                return "not two parallel lines joined at one end"
        else:
            row_col = (r1 == r2 and c3 == c4) or (c1 == c2 and r3 == r4)
            if not row_col or grid.box(a1) != grid.box(a2):
                return "not a row and a column joined in a box"
        ok = set(seen_by([e1, e2]))
        for r, c, n in removed:
            if n != d or r * side + c not in ok:
                return "r%dc%d does not see both ends" % (r + 1, c + 1)
        return None
    if tag == "xer":
        if len(numbers) != 1 or len(units) != 2 or units[0][0] != "box":
            return "not a box and a line on one number"
        d = numbers[0]
        box = grid.boxes[units[0][1] - 1]
        box_places = set(places(cand, box, d))
        if not box_places <= set(pattern):
            return "the box's places are not all in the pattern"
        rest = [p for p in pattern if p not in box]
        if len(rest) != 2:
            return "the link is not two cells"
        line = grid.units[units[1][0]][units[1][1] - 1]
        if set(places(cand, line, d)) != set(rest):
            return "the line's places are not the link"
        # The box's places lie in one row and one column of it.
        crossed = any(all(grid.rc(p)[0] == r or grid.rc(p)[1] == c for p in box_places)
                      for r in {grid.rc(i)[0] for i in box} for c in {grid.rc(i)[1] for i in box})
        if not crossed:
            return "the box's places are not in one row and one column"
        for r, c, n in removed:
            t = r * side + c
            good = False
            for near, far in (rest, rest[::-1]):
                # near false: far holds d and t sees far; near true: the box's
                # places left (those near does not see) all see t.
                if grid.sees(t, far) and t not in box and all(grid.sees(p, t) for p in box_places if not grid.sees(p, near)):
                    good = True
            if n != d or not good:
                return "r%dc%d does not follow" % (r + 1, c + 1)
        return None
    if tag in ("xyw", "xyzw"):
        if len(pattern) != 3:
            return "not three cells"
        pivot, a, c = pattern
        pa, ca, cc = cand[pivot], cand[a], cand[c]
        if len(ca) != 2 or len(cc) != 2 or not grid.sees(pivot, a) or not grid.sees(pivot, c):
            return "pincers are not pairs that see the pivot"
        z = ca & cc
        if len(z) != 1:
            return "pincers do not share one number"
        if tag == "xyw":
            if len(pa) != 2 or (ca | cc) - z != pa or z & pa:
                return "not xy, xz, yz"
            ok = set(seen_by([a, c]))
        else:
            if len(pa) != 3 or (ca | cc) != pa:
                return "not xyz, xz, yz"
            ok = set(seen_by([pivot, a, c]))
        (zn,) = z
        for r, col, n in removed:
            if n != zn or r * side + col not in ok:
                return "r%dc%d does not see the wing" % (r + 1, col + 1)
        return None
    if tag == "xww":
        if len(pattern) != 4:
            return "not four cells"
        a, e1, e2, c = pattern
        if len(cand[a]) != 2 or cand[a] != cand[c] or grid.sees(a, c):
            return "ends not the same pair apart"
        if not (grid.sees(e1, a) and grid.sees(e2, c)):
            return "the link's ends do not see the pair"
        linked = [x for x in cand[a] if strong(grid, cand, e1, e2, x)]
        if not linked:
            return "no strong link"
        other = set().union(*(cand[a] - {x} for x in linked))
        ok = set(seen_by([a, c]))
        for r, col, n in removed:
            if n not in other or r * side + col not in ok:
                return "r%dc%d does not follow" % (r + 1, col + 1)
        return None
    if tag in ("xur1", "xur2", "xur4"):
        if len(pattern) != 4 or len(numbers) != 2:
            return "not four corners on two numbers"
        rows = {grid.rc(p)[0] for p in pattern}
        cols = {grid.rc(p)[1] for p in pattern}
        boxes = {grid.box(p) for p in pattern}
        if len(rows) != 2 or len(cols) != 2 or len(boxes) != 2 or len(set(pattern)) != 4:
            return "not a rectangle over two boxes"
        pair = set(numbers)
        if any(not pair <= cand[p] for p in pattern):
            return "a corner lacks the pair"
        floors = [p for p in pattern if cand[p] == pair]
        roofs = [p for p in pattern if cand[p] != pair]
        if tag == "xur1":
            if len(roofs) != 1:
                return "not three corners with the pair alone"
            for r, c, n in removed:
                if r * side + c != roofs[0] or n not in pair:
                    return "r%dc%d is not the fourth corner" % (r + 1, c + 1)
            return None
        if len(roofs) != 2 or not (grid.rc(roofs[0])[0] == grid.rc(roofs[1])[0] or grid.rc(roofs[0])[1] == grid.rc(roofs[1])[1]):
            return "roofs not side by side"
        if tag == "xur2":
            extra = (cand[roofs[0]] - pair, cand[roofs[1]] - pair)
            if extra[0] != extra[1] or len(extra[0]) != 1:
                return "roofs without one common extra number"
            (z,) = extra[0]
            ok = set(seen_by(roofs))
            for r, c, n in removed:
                if n != z or r * side + c not in ok:
                    return "r%dc%d does not see both roofs" % (r + 1, c + 1)
            return None
        for r, c, n in removed:
            if r * side + c not in roofs or n not in pair:
                return "r%dc%d is not a roof" % (r + 1, c + 1)
            held = (pair - {n}).pop()
            shared = [u for u in grid.all_units() if roofs[0] in u and roofs[1] in u]
            if not any(set(places(cand, u, held)) == set(roofs) for u in shared):
                return "%d is not held to the roofs in a unit" % held
        return None
    if tag == "xbug":
        if len(pattern) != 1 or len(numbers) != 1:
            return "not one cell and one number"
        (three,), (keep,) = pattern, numbers
        for i in range(side * side):
            if cand[i] and len(cand[i]) != (3 if i == three else 2):
                return "r%dc%d breaks the all-pairs state" % (i // side + 1, i % side + 1)
        trimmed = list(cand)
        trimmed[three] = cand[three] - {keep}
        for unit in grid.all_units():
            for d in range(1, side + 1):
                if len(places(trimmed, unit, d)) not in (0, 2):
                    return "a unit holds %d in other than two places" % d
        if sorted((r * side + c, n) for r, c, n in removed) != sorted((three, n) for n in trimmed[three]):
            return "does not take the other two candidates"
        return None
    return "unknown technique"


def derive_chain(tag, grid, cand, nodes, removed):
    """Why the chain's removal does not follow, or None when it does."""
    side = grid.side
    if len(nodes) < 4 or len(nodes) % 2:
        return "a chain of %d nodes" % len(nodes)
    for cell, d in nodes:
        if d not in cand[cell]:
            return "node %d at r%dc%d is no candidate" % (d, cell // side + 1, cell % side + 1)
    for i in range(len(nodes) - 1):
        (a, da), (b, db) = nodes[i], nodes[i + 1]
        if i % 2 == 0:
            # Strong: a cell's only two candidates, or a unit's only two places.
            in_cell = a == b and cand[a] == {da, db}
            in_unit = da == db and strong(grid, cand, a, b, da)
            good = (in_cell and tag != "xxc") or (in_unit and tag != "xxyc")
        else:
            in_cell = a == b and da != db
            in_unit = da == db and grid.sees(a, b)
            good = (in_cell and tag == "xaic") or in_unit
        if not good:
            return "link %d (%s) does not hold" % (i + 1, "strong" if i % 2 == 0 else "weak")
    if tag == "xxc" and len({d for _, d in nodes}) != 1:
        return "an X-Chain on more than one number"
    if tag == "xxyc" and any(len(cand[c]) != 2 for c, _ in nodes):
        return "an XY-Chain through a cell without two candidates"
    (s, ds), (e, de) = nodes[0], nodes[-1]
    # The first node or the last holds.
    for r, c, n in removed:
        t = r * side + c
        if ds == de and s != e:
            good = n == ds and grid.sees(t, s) and grid.sees(t, e)
        elif s == e:
            good = tag == "xaic" and t == s and n not in (ds, de)
        else:
            good = tag == "xaic" and grid.sees(s, e) and ((t == s and n == de) or (t == e and n == ds))
        if not good:
            return "r%dc%d is not taken by either end" % (r + 1, c + 1)
    return None


def check_record(rec, answer, grid, errors, counts):
    side = grid.side
    cells = side * side
    board = [DIGITS.index(ch) if ch in DIGITS else 0 for ch in rec["question"]]
    cand = [set() if board[i] else set(range(1, side + 1)) for i in range(cells)]
    for i in range(cells):
        if board[i]:
            for p in grid.peers[i]:
                cand[p].discard(board[i])
    where = "question %d" % rec["index"]
    for k, step in enumerate(rec.get("steps", [])):
        row, col, num, _level, tag, _reason, _proof, removals, logged = step[:9]
        at = "%s step %d (r%dc%d=%d)" % (where, k + 1, row, col, num)
        for rm in removals:
            taken = [((r - 1), (c - 1), n) for r, c, n in rm["removed"]]
            for r, c, n in taken:
                if answer[r * side + c] == n:
                    errors.append(at + ": %s took the answer's %d from r%dc%d" % (rm["tag"], n, r + 1, c + 1))
                if n not in cand[r * side + c]:
                    errors.append(at + ": %s took %d from r%dc%d, not a candidate" % (rm["tag"], n, r + 1, c + 1))
            if rm["tag"].startswith("x"):
                counts[rm["tag"]] = counts.get(rm["tag"], 0) + 1
                pattern = [(at_[0] - 1) * side + (at_[1] - 1) for at_ in rm["cells"]]
                nodes = [((at_[0] - 1) * side + (at_[1] - 1), at_[2]) for at_ in rm["cells"] if len(at_) == 3]
                units = [(kind, index) for kind, index in rm["units"]]
                if rm["tag"] in ("xxc", "xxyc", "xaic"):
                    why = derive_chain(rm["tag"], grid, cand, nodes, taken)
                else:
                    why = derive(rm["tag"], grid, cand, pattern, rm["numbers"], units, taken)
                if why:
                    errors.append(at + ": %s: %s" % (rm["tag"], why))
            for r, c, n in taken:
                cand[r * side + c].discard(n)
        reported = [set(DIGITS.index(ch) for ch in part) for part in logged.split(",")]
        if reported != cand:
            bad = next(i for i in range(cells) if reported[i] != cand[i])
            errors.append(at + ": candidates of r%dc%d differ from the replay" % (bad // side + 1, bad % side + 1))
            cand = reported
        cell = (row - 1) * side + (col - 1)
        if answer[cell] != num:
            errors.append(at + ": not the answer's number")
        board[cell] = num
        cand[cell] = set()
        for p in grid.peers[cell]:
            cand[p].discard(num)
        if len(errors) > 5:
            return


def main():
    vok, path = sys.argv[1], sys.argv[2]
    sample = sys.argv[3] if len(sys.argv) > 3 and not sys.argv[3].startswith("/") else ""
    extra = [a for a in sys.argv[3:] if a.startswith("/")]
    truth = truth_of(path)
    with open(path) as f:
        lines = [l for l in f if l.strip() and not l.lstrip().startswith("#")]
    one_line = lines and len(lines[0].split()[0]) >= 81
    if sample.startswith("every:"):
        step = int(sample[6:])
        chosen = list(range(0, len(truth), step))
    elif sample:
        chosen = list(range(min(int(sample), len(truth))))
    else:
        chosen = list(range(len(truth)))
    source = path
    if one_line and len(chosen) != len(truth):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.writelines(lines[i] for i in chosen)
            source = f.name
    elif not one_line:
        chosen = list(range(len(truth)))
    try:
        run = subprocess.run([vok, source, "/Oj", "/P", "/X", "/T999"] + extra, capture_output=True, text=True)
    finally:
        if source != path:
            os.unlink(source)
    passed = failed = 0
    counts = {}
    for line in run.stdout.splitlines():
        if not line.startswith("{"):
            continue
        rec = json.loads(line)
        if rec["index"] > len(chosen):
            continue
        parts = truth[chosen[rec["index"] - 1]]
        if parts[3] != "1":
            # More than one completion: the extended ladder (its uniqueness
            # patterns above all) must not make the question look solved.
            if rec["result"] in ("vague", "timeout"):
                passed += 1
            else:
                failed += 1
                print(os.path.basename(path) + ": question %d with %s completions is %s" % (rec["index"], parts[3], rec["result"]))
            continue
        errors = []
        if rec["result"] != "solved":
            errors.append("question %d with one completion is %s" % (rec["index"], rec["result"]))
        grid = Grid({9: 3, 16: 4, 25: 5}[int(parts[1])])
        answer = [value(ch) for ch in parts[4]]
        check_record(rec, answer, grid, errors, counts)
        if errors:
            failed += 1
            for e in errors[:5]:
                print(os.path.basename(path) + ": " + e)
        else:
            passed += 1
    if passed + failed == 0:
        print("no solved question checked")
        failed = 1
    print("extended removals: " + ", ".join("%s %d" % kv for kv in sorted(counts.items())))
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
