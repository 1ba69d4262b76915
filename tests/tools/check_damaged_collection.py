#!/usr/bin/env python3
"""A damaged collection read under /K: nothing lost, nothing made up.

Builds, from a fixed seed, a file of 1,000 good questions of the shared
corpus (9 x 9 and 16 x 16; one-line and item lines; with and without `#===`
band lines, blank lines and comments) with 50 damaged questions of each kind
spread through it:

  short     a row (not the first) lacks items
  long      a row (not the first) has items too many
  stray     a row of 9 or 16 words right before a one-line question
  cut25     a 25 x 25 question cut short: item lines followed by a blank
            line, or a one-line question cut inside
  letters   givens replaced by letters
  few       fewer than 18 givens
  twice     a number given twice in one row
  binary    control and high bytes (NUL too) inside a line; not in the
            first row of item lines, where a NUL would make a blank line

Then runs `vok - /K /Oj` and `vok - /K /Oc` on it and checks that there is
exactly one record for every question, in order, with its own index and the
line of its first row; every good question solved with its truth file's
answer and its own givens; every damaged question of a shape or set-up kind
an error.

usage: check_damaged_collection.py VOK CORPUS_DIR
"""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
from check_records import from_csv, from_json  # noqa: E402

SEED = 16
GOOD_NINE = 880
GOOD_SIXTEEN = 120
DAMAGED_EACH = 50
KINDS = ['short', 'long', 'stray', 'cut25', 'letters', 'few', 'twice', 'binary']
MUST_FAIL = {'short', 'long', 'stray', 'cut25', 'few', 'twice'}
BINARY = bytes(b for b in range(256) if b not in b'\n\r\t #')


def record_char(v):
    """A value in the one-line form of the records."""
    return '.' if v == 0 else str(v) if v <= 9 else chr(ord('a') + v - 10)


def record_form(grid):
    return ''.join(record_char(v) for v in grid)


def truth_values(solution):
    """A truth solution: digits for 9 x 9, A = 1 ... Y = 25 for larger."""
    return [int(c) if c.isdigit() else ord(c) - 64 for c in solution]


def load_one_line(corpus, name):
    questions = []
    with open(os.path.join(corpus, name + '.txt')) as f:
        lines = [l.strip() for l in f if l.strip() and not l.startswith('#')]
    with open(os.path.join(corpus, name + '.truth')) as f:
        truth = [l.split() for l in f if l.strip()]
    for line, t in zip(lines, truth):
        if t[3] == '1':
            questions.append(([0 if c in '.0' else int(c) for c in line[:81]], truth_values(t[4])))
    return questions


def load_items(corpus, name, n):
    """Questions of item lines ('_' empty) with the truth beside them."""
    rows = []
    with open(os.path.join(corpus, name + '.txt')) as f:
        for line in f:
            items = line.split()
            if items and not line.lstrip(' ').startswith('#'):
                rows.append([0 if x == '_' else int(x) for x in items])
    with open(os.path.join(corpus, name + '.truth')) as f:
        truth = [l.split() for l in f if l.strip()]
    return [(sum(rows[i * n:(i + 1) * n], []), truth_values(t[4])) for i, t in enumerate(truth)]


class Collection:
    def __init__(self, rng):
        self.rng = rng
        self.lines = []      # bytes, one per line, without the newline
        self.expected = []   # one per question: (kind, line, size, question, solution)

    def add(self, kind, first_line_offset, block, size, grid=None, solution=None):
        """Adds lines; the question's first row is block[first_line_offset]."""
        line = len(self.lines) + first_line_offset + 1
        self.lines.extend(block)
        self.expected.append((kind, line, size, grid and record_form(grid), solution and record_form(solution)))


def one_line_text(rng, grid, n):
    empty = rng.choice('.0_') if n == 9 else rng.choice('._')
    chars = []
    for v in grid:
        c = empty if v == 0 else str(v) if v <= 9 else chr(ord('a') + v - 10)
        chars.append(c.upper() if v > 9 and rng.random() < 0.5 else c)
    return ''.join(chars).encode()


def item_rows(rng, grid, n, aligned):
    box = {9: 3, 16: 4, 25: 5}[n]
    empty = rng.choice(['_', '.', '0'])
    rows = []
    for r in range(n):
        items = [empty if v == 0 else str(v) for v in grid[r * n:(r + 1) * n]]
        if aligned:
            text = '  '.join(' '.join('%2s' % x for x in items[b:b + box]) for b in range(0, n, box))
        else:
            text = ' '.join(items)
        rows.append(text)
    return rows


def item_block(rng, rows, n, bands):
    """Rows with band separators: '' none, '#' comment lines, ' ' blank lines."""
    box = {9: 3, 16: 4, 25: 5}[n]
    block = []
    for r, row in enumerate(rows):
        if r and r % box == 0 and bands:
            block.append(b'#' + b'=' * 30 if bands == '#' else b'')
        block.append(row if isinstance(row, bytes) else row.encode())
    return block


def good_block(rng, grid, n):
    """A good question in one of its layouts: (block, offset of its first row)."""
    if rng.random() < 0.4:
        return [one_line_text(rng, grid, n)], 0
    rows = item_rows(rng, grid, n, rng.random() < 0.5)
    return item_block(rng, rows, n, rng.choice(['', '#', ' '])), 0


def damaged(rng, kind, grid, n, cut_grid, after_cut):
    """A damaged question: (block, offset of its first row, size). after_cut:
    the question before is a 25 x 25 cut short in item lines, whose rows a
    first row of 25 items would go on."""
    grid = list(grid)
    if kind == 'few':
        given = [i for i, v in enumerate(grid) if v]
        for i in rng.sample(given, len(given) - rng.randint(10, 17)):
            grid[i] = 0
    elif kind == 'twice':
        while True:
            r = rng.randrange(n)
            row = grid[r * n:(r + 1) * n]
            empty = [c for c in range(n) if row[c] == 0]
            given = [v for v in row if v]
            if empty and given:
                grid[r * n + rng.choice(empty)] = rng.choice(given)
                break
    if kind in ('short', 'long', 'binary') or (kind in ('letters', 'few', 'twice') and rng.random() < 0.5):
        rows = item_rows(rng, grid, n, rng.random() < 0.5)
        if kind == 'letters':
            for _ in range(rng.randint(1, 4)):
                r = rng.randrange(n)
                items = rows[r].split()
                items[rng.randrange(n)] = rng.choice(['x', 'q', 'Z', 'abc', 'k7'])
                rows[r] = ' '.join(items)
        r = rng.randrange(1, n)
        if kind == 'short':
            rows[r] = ' '.join(rows[r].split()[:n - rng.randint(1, 3)])
        elif kind == 'long':
            rows[r] += ' ' + ' '.join(rng.choice(['_', '5', '12']) for _ in range(rng.randint(1, 3)))
        rows = [row.encode() for row in rows]
        if kind == 'binary':
            row = rows[r]
            for _ in range(rng.randint(1, 3)):
                at = rng.randint(1, len(row))
                row = row[:at] + bytes([rng.choice(BINARY)]) + row[at:]
            rows[r] = row
        return item_block(rng, rows, n, rng.choice(['', '#'])), 0, n
    if kind == 'letters':
        text = bytearray(one_line_text(rng, grid, n))
        for _ in range(rng.randint(1, 4)):
            text[rng.randrange(len(text))] = ord(rng.choice('hqrxyzHQZ'))
        return [bytes(text)], 0, n
    if kind in ('few', 'twice'):
        return [one_line_text(rng, grid, n)], 0, n
    if kind == 'cut25':
        if after_cut or rng.random() < 0.5:
            text = one_line_text(rng, cut_grid, 25)
            return [text[:rng.choice([rng.randint(1, 80), rng.randint(82, 255), rng.randint(257, 624)])]], 0, 25
        rows = item_rows(rng, cut_grid, 25, rng.random() < 0.5)[:rng.randint(1, 24)]
        return item_block(rng, rows, 25, rng.choice(['', '#'])) + [b''], 0, 25
    raise ValueError(kind)


def build(corpus):
    rng = random.Random(SEED)
    nine = load_one_line(corpus, 'magictour_top1465') + load_one_line(corpus, 'forum_hardest_1106')
    sixteen = load_items(corpus, 'generated_16x16', 16)
    twenty_five = load_items(corpus, 'generated_25x25', 25)
    good = [(q, s, 9) for q, s in rng.sample(nine, GOOD_NINE)]
    good += [(q, s, 16) for q, s in (sixteen * (GOOD_SIXTEEN // len(sixteen) + 1))[:GOOD_SIXTEEN]]
    rng.shuffle(good)
    plan = [('good', g) for g in good]
    for kind in KINDS:
        for _ in range(DAMAGED_EACH):
            plan.insert(rng.randrange(len(plan) + 1), (kind, None))

    c = Collection(rng)
    c.lines.append(b'# a damaged collection, seed %d' % SEED)
    pending_good = [g for g in good]  # the good questions in plan order
    good_at = 0
    after_cut = False
    for kind, g in plan:
        if rng.random() < 0.3:
            c.lines.append(b'# question %d' % (len(c.expected) + 1))
        if kind == 'good':
            q, s, n = pending_good[good_at]
            good_at += 1
            block, first = good_block(rng, q, n)
            c.add('good', first, block, n, q, s)
        elif kind == 'stray':
            # The stray row, then a good one-line question of its own.
            words = rng.choice([9, 16])
            c.add('stray', 0, [' '.join(rng.choice(['0', '_', '7']) for _ in range(words)).encode()], words)
            if rng.random() < 0.3:
                c.lines.append(b'# the one-line question')
            q, s = rng.choice(nine)
            c.add('good', 0, [one_line_text(rng, q, 9)], 9, q, s)
        else:
            source = rng.choice(nine) if rng.random() < 0.7 else rng.choice(sixteen)
            n = 9 if len(source[0]) == 81 else 16
            block, first, size = damaged(rng, kind, source[0], n, rng.choice(twenty_five)[0], after_cut)
            c.add(kind, first, block, size)
        after_cut = kind == 'cut25' and len(block) > 1
        if rng.random() < 0.5:
            c.lines.append(b'')
    return b'\n'.join(c.lines) + b'\n', c.expected


def check(records, expected, where):
    errors = []
    if len(records) != len(expected):
        errors.append('%s: %d records for %d questions' % (where, len(records), len(expected)))
    for index, (rec, (kind, line, size, question, solution)) in enumerate(zip(records, expected), 1):
        problems = []
        if rec['index'] != index:
            problems.append('index %r' % rec['index'])
        if rec['line'] != line:
            problems.append('line %r, expected %d' % (rec['line'], line))
        if kind == 'good':
            if rec['result'] != 'solved':
                problems.append('result %r (%r)' % (rec['result'], rec['message']))
            if rec['size'] != size:
                problems.append('size %r' % rec['size'])
            if rec['question'] != question:
                problems.append('question %r' % rec['question'])
            if rec['solution'] != solution:
                problems.append('solution %r' % rec['solution'])
        elif kind in MUST_FAIL and rec['result'] != 'error':
            problems.append('result %r' % rec['result'])
        if problems:
            errors.append('%s: question %d (%s, line %d): %s' % (where, index, kind, line, '; '.join(problems)))
            if len(errors) > 20:
                break
    return errors


def main():
    vok, corpus = sys.argv[1], sys.argv[2]
    data, expected = build(corpus)
    good = sum(1 for e in expected if e[0] == 'good')
    errors = []
    for option, parse in (('/Oj', from_json), ('/Oc', from_csv)):
        run = subprocess.run([vok, '-', '/K', option, '/T86400'], input=data, capture_output=True)
        if run.returncode != 0 or run.stderr:
            errors.append('%s: exit status %d, standard error %r' % (option, run.returncode, run.stderr[-300:]))
        try:
            records = parse(run.stdout)
        except (ValueError, KeyError, UnicodeDecodeError) as e:
            errors.append('%s: unreadable records: %r' % (option, e))
            continue
        errors += check(records, expected, option)
        print('%s: %d records for %d questions (%d good, %d damaged), %d solved' %
              (option, len(records), len(expected), good, len(expected) - good,
               sum(1 for r in records if r['result'] == 'solved')))
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
