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

A second collection holds questions of item lines only, one or two blank
lines between them (9 x 9 with and without `#===` band lines, 16 x 16,
25 x 25), with a part of them damaged in each of these ways:

  deleted     a row left out
  doubled     a row written twice
  junk1       a line of one word between two rows
  junk9       a line of nine words between two rows
  firstrow    a first row with one item too few or too many
  cutrow      a later row cut short
  nul         a NUL byte inside a row, before its last item
  glued       no blank line between this question and the next (both good)
  crlf        CR LF line ends on some of its lines (good)
  truncated   the file ends inside the last question

Each record is matched to the question whose lines hold its `line`. Every
good question (glued and crlf included) must have exactly one record, solved
with its truth's answer; a damaged one at most one record, never `solved`
unless the grid read is its own; no record may point elsewhere. The last
question is cut at several places in small files of their own as well.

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


SEPARATED_SEED = 29
SEPARATED_GOOD = 500
SEPARATED_DAMAGED_EACH = 16  # per damaged kind; spread over the four layouts
SEPARATED_KINDS = ['deleted', 'doubled', 'junk1', 'junk9', 'firstrow', 'cutrow', 'nul', 'glued', 'crlf']
GOOD_KINDS = ('good', 'glued', 'crlf')
# The four layouts: (size, band comment lines).
LAYOUTS = [(9, False), (9, True), (16, None), (25, None)]
JUNK_WORDS = ['lorem', 'ipsum', 'dolor', 'sit', 'amet', 'consectetur', 'adipiscing', 'elit', 'sed']


def separated_rows(rng, grid, n, bands):
    """A question as item lines: (lines, is_row per line)."""
    rows = [r.encode() for r in item_rows(rng, grid, n, rng.random() < 0.5)]
    if bands is None:
        bands = rng.random() < 0.5
    box = {9: 3, 16: 4, 25: 5}[n]
    lines, is_row = [], []
    for r, row in enumerate(rows):
        if r and r % box == 0 and bands:
            lines.append(b'#' + b'=' * (3 * n + 3))
            is_row.append(False)
        lines.append(row)
        is_row.append(True)
    return lines, is_row


def damage_separated(rng, kind, lines, is_row, n):
    """Damages a question's lines (a list of bytes, rows and band lines) in place."""
    rows = [i for i, r in enumerate(is_row) if r]
    if kind == 'deleted':
        del lines[rng.choice(rows)]
    elif kind == 'doubled':
        i = rng.choice(rows)
        lines.insert(i + 1, lines[i])
    elif kind in ('junk1', 'junk9'):
        words = [rng.choice(JUNK_WORDS)] if kind == 'junk1' else rng.sample(JUNK_WORDS, 9)
        lines.insert(rng.choice(rows[1:]), ' '.join(words).encode())
    elif kind == 'firstrow':
        items = lines[rows[0]].split()
        if rng.random() < 0.5:
            del items[rng.randrange(n)]
        elif n == 25:
            items.append(b'7')  # a 26th item is not read: the row stays whole
        else:
            items.insert(rng.randrange(n + 1), rng.choice([b'_', b'3']))
        lines[rows[0]] = b' '.join(items)
    elif kind == 'cutrow':
        i = rng.choice(rows[1:])
        items = lines[i].split()
        lines[i] = b' '.join(items[:rng.randint(1, n - 1)])
    elif kind == 'nul':
        i = rng.choice(rows)
        row = lines[i]
        last = len(row.rstrip()) - len(row.rstrip().split()[-1])  # where the last item begins
        at = rng.randint(0, last)
        lines[i] = row[:at] + b'\0' + row[at:]
    elif kind == 'crlf':
        for i in range(len(lines)):
            if rng.random() < 0.5:
                lines[i] += b'\r'
    elif kind not in ('good', 'glued'):
        raise ValueError(kind)


def truncate(rng, lines, is_row, n):
    """The text of a question cut inside: before the start of one of its
    items, so that an item is always lost."""
    text = b'\n'.join(lines)
    starts = [m for m in range(len(text)) if text[m:m + 1] not in b' \n' and (m == 0 or text[m - 1:m] in b' \n')]
    return text[:rng.choice(starts[1:])]


def separated_sources(corpus):
    nine = load_one_line(corpus, 'magictour_top1465') + load_one_line(corpus, 'forum_hardest_1106')
    return {9: nine, 16: load_items(corpus, 'generated_16x16', 16), 25: load_items(corpus, 'generated_25x25', 25)}


def build_separated(corpus, rng=None, truncated_at=None):
    """The collection of questions separated by blank lines: (bytes, plan),
    plan one entry per question: (kind, first line, last line, size,
    question, solution) in one-line form."""
    rng = rng or random.Random(SEPARATED_SEED)
    sources = separated_sources(corpus)
    plan = []
    for i in range(SEPARATED_GOOD):
        plan.append(['good', LAYOUTS[0 if i % 10 < 4 else 1 if i % 10 < 8 else 2 if i % 10 < 9 else 3]])
    for kind in SEPARATED_KINDS:
        for i in range(SEPARATED_DAMAGED_EACH):
            plan.insert(rng.randrange(len(plan) + 1), [kind, LAYOUTS[i % 4]])
    # A glued question is followed by a good one.
    for i in range(len(plan) - 1):
        if plan[i][0] == 'glued':
            plan[i + 1][0] = 'good'
    plan.append(['truncated', rng.choice(LAYOUTS)])

    out = [b'# questions separated by blank lines, seed %d' % SEPARATED_SEED, b'']
    expected = []
    glue = False
    for kind, (n, bands) in plan:
        grid, solution = rng.choice(sources[n])
        lines, is_row = separated_rows(rng, grid, n, bands)
        if rng.random() < 0.2 and not glue:
            out.append(b'# question %d' % (len(expected) + 1))
        first = len(out) + 1
        if kind == 'truncated':
            out.append(truncate(rng, lines, is_row, n) if truncated_at is None else truncated_at(lines))
            last = len(out) + out[-1].count(b'\n')
            expected.append((kind, first, last, n, record_form(grid), record_form(solution)))
            break
        damage_separated(rng, kind, lines, is_row, n)
        out.extend(lines)
        expected.append((kind, first, len(out), n, record_form(grid), record_form(solution)))
        glue = kind == 'glued'
        if not glue:
            out.extend(rng.choice([[b''], [b''], [b' '], [b'', b'']]))
    data = b'\n'.join(out)
    return data, expected


def check_separated(records, expected, where):
    """Counts per kind, and the faults."""
    errors = []
    by_question = {}
    starts = [e[1] for e in expected]
    import bisect
    for rec in records:
        q = bisect.bisect_right(starts, rec['line']) - 1
        if q < 0 or not expected[q][1] <= rec['line'] <= expected[q][2]:
            errors.append('%s: record %d at line %r belongs to no question (%s)' %
                          (where, rec['index'], rec['line'], rec['result']))
            continue
        by_question.setdefault(q, []).append(rec)
    counts = {}
    for q, (kind, first, last, size, question, solution) in enumerate(expected):
        recs = by_question.get(q, [])
        c = counts.setdefault(kind, {'questions': 0, 'records': 0, 'solved': 0, 'error': 0})
        c['questions'] += 1
        c['records'] += len(recs)
        for rec in recs:
            if rec['result'] in ('solved', 'error'):
                c[rec['result']] += 1
        problems = []
        if kind in GOOD_KINDS:
            if len(recs) != 1:
                problems.append('%d records' % len(recs))
            for rec in recs:
                if rec['line'] != first or rec['result'] != 'solved' or rec['size'] != size:
                    problems.append('line %r, %s %r' % (rec['line'], rec['result'], rec['message']))
                elif rec['question'] != question or rec['solution'] != solution:
                    problems.append('question %r, solution %r' % (rec['question'], rec['solution']))
        else:
            if len(recs) > 1:
                problems.append('%d records: %r' % (len(recs), [(r['line'], r['result']) for r in recs]))
            for rec in recs:
                if rec['result'] == 'solved' and (rec['question'] != question or rec['solution'] != solution):
                    problems.append('solved as %r' % rec['question'])
        if problems:
            errors.append('%s: question %d (%s, %dx%d, lines %d-%d): %s' %
                          (where, q + 1, kind, size, size, first, last, '; '.join(problems)))
    indexes = [r['index'] for r in records]
    if indexes != list(range(1, len(records) + 1)):
        errors.append('%s: indexes not 1..%d in order' % (where, len(records)))
    return counts, errors


def run_separated(vok, corpus, errors):
    data, expected = build_separated(corpus)
    for option, parse in (('/Oj', from_json), ('/Oc', from_csv)):
        run = subprocess.run([vok, '-', '/K', option, '/T86400'], input=data, capture_output=True)
        if run.returncode != 0 or run.stderr:
            errors.append('separated %s: exit status %d, standard error %r' %
                          (option, run.returncode, run.stderr[-300:]))
        try:
            records = parse(run.stdout)
        except (ValueError, KeyError, UnicodeDecodeError) as e:
            errors.append('separated %s: unreadable records: %r' % (option, e))
            continue
        counts, faults = check_separated(records, expected, 'separated ' + option)
        errors += faults[:20]
        print('separated %s: %d questions, %d records; per kind: questions/records/solved/errors' %
              (option, len(expected), len(records)))
        if option == '/Oj':
            for kind in ['good'] + SEPARATED_KINDS + ['truncated']:
                c = counts.get(kind)
                if c:
                    print('  %-10s %4d %4d %4d %4d' % (kind, c['questions'], c['records'], c['solved'], c['error']))
    # The last question cut at other places: after k whole rows (with and
    # without the line break), and inside a row; in small files.
    rng = random.Random(SEPARATED_SEED + 1)
    sources = separated_sources(corpus)
    cuts = 0
    for n in (9, 16, 25):
        for k in (1, n // 2, n - 1):
            for tail in (b'', b'\n', b'part'):
                grid, solution = rng.choice(sources[n])
                good = b'\n'.join(separated_rows(rng, grid, n, False)[0]) + b'\n\n'
                rows = [r for r in separated_rows(rng, grid, n, False)[0] if not r.startswith(b'#')]
                want = [(1, 'solved', None), (n + 2, 'error', 'required just %d line for each probrem data' % n)]
                if tail == b'part':
                    # The next row cut inside: its first half.
                    tail = b'\n' + b' '.join(rows[k].split()[:n // 2])
                    want[1] = (n + 2, 'error', 'data cnt err(prev line is %d)\n%s' % (n, tail[1:].decode()))
                data = good + b'\n'.join(rows[:k]) + tail
                run = subprocess.run([vok, '-', '/K', '/Oj'], input=data, capture_output=True)
                got = [(r['line'], r['result'], r['message']) for r in from_json(run.stdout)]
                cuts += 1
                if run.returncode != 0 or got != want:
                    errors.append('cut after %d of %d rows + %r: status %d, records %r' %
                                  (k, n, tail, run.returncode, got))
    print('truncated last questions: %d files' % cuts)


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
    run_separated(vok, corpus, errors)
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
