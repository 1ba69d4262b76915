#!/usr/bin/env python3
"""Checks the questions that vok's generator (/G) writes.

For every generated question: the comment line's figures match the grid,
it has at least the least number of givens, exactly one completion, and is
minimal (leaving out any one given gives two or more completions; on
16 x 16, checked for a sample of the givens); the
ordinary vok run on the output prints, question by question, the level word
that the generator claimed. A level asked for is the level made. The same
seed gives the same bytes, and a question's own seed with /G1 makes it again.
Questions of the removal bounded by the level (levels 1 to 4, 25 x 25, or
forced with r) are checked instead for that rule: leaving out any one given
(of a sample) gives two or more completions or a question that the ordinary
run does not solve at or below the level. Symmetric questions (fourth field)
are checked symmetric, and their comment line names the symmetry. A run that
makes fewer questions than asked ends with "made k of n" and status 2.
Completions are counted here with an exact cover search of its own.

usage: check_generate.py VOK
"""
import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile

HEADER = re.compile(r'^# vok /G (\d+)/(\d+) level (\S+), (\d+) givens, seed (\d+)(?:, symmetry (.+))?$')
LEVELS = ['Easy', 'Medium', 'Hard', 'Hard+', 'Hard++']
SYMMETRIES = ['none', 'rotation 180', 'rotation 90', 'mirror left-right', 'mirror up-down', 'both diagonals']


def run(vok, *args, status=0):
    out = subprocess.run([vok] + list(args), capture_output=True, stdin=subprocess.DEVNULL, timeout=600)
    if out.returncode != status:
        raise SystemExit('vok %s: exit status %d' % (' '.join(args), out.returncode))
    return out.stdout


def parse(text):
    """Returns the questions of a generator output: (header fields, grid)."""
    questions = []
    lines = text.decode('ascii').split('\n')
    i = 0
    while i < len(lines):
        m = HEADER.match(lines[i])
        i += 1
        if not m:
            continue
        rows = []
        while i < len(lines) and lines[i] != '':
            if not lines[i].startswith('#'):
                rows.append([0 if t == '_' else int(t) for t in lines[i].split()])
            i += 1
        questions.append((m.groups(), rows))
    return questions


_MATRICES = {}


def matrix(side):
    """Exact cover matrix of a grid of side: for each placement (row, column,
    number) its four constraints (cell, number in row, in column, in box),
    and for each constraint the placements that meet it."""
    if side not in _MATRICES:
        box = int(round(side ** 0.5))
        rows = {}
        columns = {}
        for r in range(side):
            for c in range(side):
                for v in range(side):
                    key = (r * side + c) * side + v
                    rows[key] = (r * side + c, side * side + r * side + v, 2 * side * side + c * side + v,
                                 3 * side * side + ((r // box) * box + c // box) * side + v)
                    for col in rows[key]:
                        columns.setdefault(col, []).append(key)
        _MATRICES[side] = rows, columns
    return _MATRICES[side]


def count_completions(grid, limit=2, forbid=None):
    """Number of completions of grid (list of rows), up to limit; with forbid
    = (cell index, number), completions with that number there do not count."""
    side = len(grid)
    rows, base = matrix(side)
    columns = {col: set(keys) for col, keys in base.items()}

    def select(key):
        removed = []
        for col in rows[key]:
            for other in columns[col]:
                for col2 in rows[other]:
                    if col2 != col:
                        columns[col2].discard(other)
            removed.append(columns.pop(col))
        return removed

    def deselect(key, removed):
        for col in reversed(rows[key]):
            columns[col] = removed.pop()
            for other in columns[col]:
                for col2 in rows[other]:
                    if col2 != col:
                        columns[col2].add(other)

    for r in range(side):
        for c in range(side):
            v = grid[r][c]
            if v:
                key = (r * side + c) * side + v - 1
                if any(col not in columns or key not in columns[col] for col in rows[key]):
                    return 0
                select(key)
    if forbid:
        key = forbid[0] * side + forbid[1] - 1
        for col in rows[key]:
            if col in columns:
                columns[col].discard(key)

    found = 0

    def search():
        nonlocal found
        if not columns:
            found += 1
            return
        col = min(zip(map(len, columns.values()), columns))[1]
        for key in list(columns[col]):
            removed = select(key)
            search()
            deselect(key, removed)
            if found >= limit:
                return

    search()
    return found


def images(side, symmetry, r, c):
    """The cells that symmetry maps (r, c) to, (r, c) included."""
    m = side - 1
    return {0: [(r, c)], 1: [(r, c), (m - r, m - c)], 2: [(r, c), (c, m - r), (m - r, m - c), (m - c, r)],
            3: [(r, c), (r, m - c)], 4: [(r, c), (m - r, c)],
            5: [(r, c), (c, r), (m - c, m - r), (m - r, m - c)]}[symmetry]


def check_symmetric(fields, grid, symmetry):
    name = fields[5] or 'none'
    assert name == SYMMETRIES[symmetry], 'question %s: comment names symmetry %s' % (fields[0], name)
    side = len(grid)
    for r in range(side):
        for c in range(side):
            for r2, c2 in images(side, symmetry, r, c):
                assert bool(grid[r][c]) == bool(grid[r2][c2]), 'question %s: not symmetric at %d,%d' % (
                    fields[0], r + 1, c + 1)


def record_levels(vok, questions):
    """The ordinary run's level word of each question (one-line forms), or
    None when it does not solve it."""
    with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False) as f:
        f.write(''.join(q + '\n' for q in questions))
        path = f.name
    try:
        out = run(vok, path, '/Np', '/N9', '/Oj', '/T999').decode('ascii')
    finally:
        os.unlink(path)
    objects = [json.loads(line) for line in out.splitlines()]
    assert len(objects) == len(questions), 'records: %d for %d questions' % (len(objects), len(questions))
    return [o['level'] if o['result'] == 'solved' else None for o in objects]


def check_bounded(vok, fields, grid, bound, sample=None, symmetry=0):
    """Rule of the bounded removal: every given (of a sample; with a symmetry,
    every orbit of givens) left out gives two or more completions or a
    question above the bound."""
    side = len(grid)
    cells = [(r, c) for r in range(side) for c in range(side) if grid[r][c]][:sample]
    unique = []
    for r, c in cells:
        orbit = sorted(set(images(side, symmetry, r, c)))
        if orbit[0] != (r, c):
            continue  # the orbit is tried from its first cell
        kept = [grid[r2][c2] for r2, c2 in orbit]
        for r2, c2 in orbit:
            grid[r2][c2] = 0
        # Another completion differs from the known one in a cell of the orbit.
        if all(count_completions(grid, 1, (r2 * side + c2, v)) == 0 for (r2, c2), v in zip(orbit, kept)):
            unique.append(one_line(grid))
        for (r2, c2), v in zip(orbit, kept):
            grid[r2][c2] = v
    for reduced, level in zip(unique, record_levels(vok, unique) if unique else []):
        assert level is None or LEVELS.index(level) + 1 > bound, 'question %s: givens can go (%s)' % (
            fields[0], level)


def check_question(fields, grid, minimum, sample=None, minimal=True):
    index, total, word, givens, seed = fields[:5]
    side = len(grid)
    assert side in (9, 16, 25) and all(len(row) == side for row in grid), 'shape of question %s' % index
    cells = [(r, c) for r in range(side) for c in range(side) if grid[r][c]]
    assert len(cells) == int(givens), 'question %s: %d givens, comment says %s' % (index, len(cells), givens)
    assert len(cells) >= minimum, 'question %s: only %d givens' % (index, len(cells))
    assert count_completions(grid) == 1, 'question %s: not exactly one completion' % index
    if not minimal:
        return
    # Minimal: without any one given, a completion with another number in
    # its cell exists (so, with the one known, two or more).
    for r, c in cells[:sample]:
        v = grid[r][c]
        grid[r][c] = 0
        n = count_completions(grid, 1, (r * side + c, v))
        grid[r][c] = v
        assert n == 1, 'question %s: given at %d,%d can be left out' % (index, r + 1, c + 1)


def ordinary_levels(vok, text):
    with tempfile.NamedTemporaryFile('wb', suffix='.txt', delete=False) as f:
        f.write(text)
        path = f.name
    try:
        out = run(vok, path, '/Np', '/N9').decode('ascii')
    finally:
        os.unlink(path)
    return re.findall(r'^# ====== Success ======  (\S+) !!$', out, re.M)


def check_run(vok, args, count, level=None, minimum=18, sample=None, bound=None, symmetry=0):
    """bound: the level bound of a bounded removal (None: minimal removal)."""
    text = run(vok, *args)
    assert text == run(vok, *args), '%s: a second run differs' % ' '.join(args)
    questions = parse(text)
    assert len(questions) == count, '%s: %d questions' % (' '.join(args), len(questions))
    for fields, grid in questions:
        check_question(fields, grid, minimum, sample, minimal=bound is None and symmetry == 0)
        check_symmetric(fields, grid, symmetry)
        if bound:
            check_bounded(vok, fields, grid, bound, sample, symmetry)
        if level:
            assert fields[2] == level, 'question %s: level %s, asked %s' % (fields[0], fields[2], level)
    claimed = [fields[2] for fields, _ in questions]
    assert ordinary_levels(vok, text) == claimed, '%s: the ordinary run prints other levels' % ' '.join(args)
    return questions


# Arguments that end the run: (argument, extra arguments).
BAD_ARGUMENTS = ['/G0', '/G1/6', '/G1/0/2', '/G1/0/6', '/G1/-1', '/Gx', '/G2/3/4x', '/G99999999999',
                 '/G1/0/3/6', '/G1/0/3/1/1', '/G1/0/3/1x', '/G1mr', '/G1/m/3',
                 '/S', '/Sx', '/S-1', '/S12a', '/S18446744073709551616']


def check_bad_arguments(vok):
    for arg in BAD_ARGUMENTS:
        out = subprocess.run([vok, arg], capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        want = ('# vok:v1.2: undefined option parm(%s)\n' % arg).encode()
        assert out.stdout == want and out.returncode == 8, '%s: %r, status %d' % (arg, out.stdout, out.returncode)
    # The largest seed is taken; with "/G" alone one 9 x 9 question is made.
    text = run(vok, '/G', '/S18446744073709551615')
    assert text.startswith(b'# vok /G seed 18446744073709551615\n# vok /G 1/1 level '), text[:80]


def one_line(grid):
    return ''.join('.' if v == 0 else '123456789abcdefghijklmnop'[v - 1] for row in grid for v in row)


def check_records(vok, args):
    """/Oc and /Oj give, per question, the text output's question, level,
    givens and seed, result solved, one solution, and a solution that
    completes the question."""
    questions = parse(run(vok, *args))
    rows = list(csv.DictReader(io.StringIO(run(vok, *args, '/Oc').decode('ascii'), newline='')))
    objects = [json.loads(line) for line in run(vok, *args, '/Oj').decode('ascii').splitlines()]
    assert len(rows) == len(objects) == len(questions), 'records: %d, %d for %d questions' % (
        len(rows), len(objects), len(questions))
    for (fields, grid), row, obj in zip(questions, rows, objects):
        index, total, word, givens, seed = fields[:5]
        for rec, number in ((row, str), (obj, int)):
            assert rec['index'] == number(index) and rec['size'] == number(len(grid)), rec
            assert rec['givens'] == number(givens), rec
            # The seed is a string in both formats: a JSON number would lose
            # digits of a 64-bit seed in readers that take numbers as doubles.
            assert rec['seed'] == seed and re.fullmatch(r'[0-9]+', rec['seed']), rec
            assert rec['result'] == 'solved' and rec['level'] == word and rec['solutions'] == number(1), rec
            assert rec['question'] == one_line(grid), rec
            solution = rec['solution']
            assert all(q in ('.', a) for q, a in zip(rec['question'], solution)) and '.' not in solution, rec
        assert list(row)[-1] == 'seed' and list(obj)[-1] == 'seed', 'seed is the last field'


def main():
    vok = os.path.abspath(sys.argv[1])
    check_bad_arguments(vok)
    check_run(vok, ['/G180', '/S20261217'], 180)
    check_run(vok, ['/G20/3', '/S7'], 20, 'Hard', bound=3)
    check_run(vok, ['/G5/1', '/S8'], 5, 'Easy', bound=1)
    check_run(vok, ['/G10', '/S9', '/M26'], 10, minimum=26)
    # 16 x 16: minimality of a sample of the givens only (this search is slow there).
    big = check_run(vok, ['/G2/0/4', '/S17'], 2, sample=6)
    # A question's own seed makes it again alone.
    fields, grid = big[1]
    again = parse(run(vok, '/G1/0/4', '/S' + fields[4]))
    assert again[0][1] == grid and again[0][0][2:] == fields[2:], '16x16 question 2 not made again from its seed'
    check_records(vok, ['/G3', '/S42'])
    check_records(vok, ['/G1/0/4', '/S16'])
    check_records(vok, ['/G2', '/S13679457532755275413'])
    # Removal bounded by the level: every level 1 to 4 on 9 x 9 and 16 x 16,
    # and forced on any level and Hard++.
    for level in range(1, 5):
        check_run(vok, ['/G30/%d' % level, '/S%d' % (100 + level)], 30, LEVELS[level - 1], bound=level)
        check_run(vok, ['/G5/%d/4' % level, '/S%d' % (200 + level)], 5, LEVELS[level - 1], bound=level, sample=4)
    check_run(vok, ['/G20/0/3r', '/S31'], 20, bound=5)
    check_run(vok, ['/G5/5r', '/S32'], 5, 'Hard++', bound=5)
    # Forced minimal removal on a level that is bounded by default.
    check_run(vok, ['/G5/2m', '/S33'], 5, 'Medium')
    # Symmetry: every kind on 9 x 9, minimal and bounded, one on 16 x 16.
    for s in range(1, 6):
        check_run(vok, ['/G10/0/3/%d' % s, '/S%d' % (40 + s)], 10, symmetry=s)
        check_run(vok, ['/G5/1/3/%d' % s, '/S%d' % (50 + s)], 5, 'Easy', bound=1, symmetry=s)
    check_run(vok, ['/G1/2/4/2', '/S61'], 1, 'Medium', bound=2, symmetry=2, sample=4)
    # 25 x 25 (Easy, a few seconds): the same bytes with a busy second process.
    quiet = run(vok, '/G1/1/5', '/S5')
    busy = subprocess.Popen([sys.executable, '-c', 'while True: pass'])
    try:
        loaded = run(vok, '/G1/1/5', '/S5')
    finally:
        busy.kill()
        busy.wait()
    assert quiet == loaded, '25x25: a run under load differs'
    check_run(vok, ['/G1/1/5', '/S5'], 1, 'Easy', bound=1, sample=3)
    # A run that cannot make what it is asked: made k of n, status 2.
    out = run(vok, '/G3/5', '/S1', '/M36', status=2).decode('ascii')
    made = len(parse(out.encode()))
    assert out.endswith('# Generation stopped: no question found in 2000 attempts in a row; made %d of 3\n' % made), out
    assert made < 3
    print('generated questions checked')
    return 0


if __name__ == '__main__':
    sys.exit(main())
