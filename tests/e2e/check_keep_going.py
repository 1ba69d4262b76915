#!/usr/bin/env python3
"""Records under /K keep the questions of a file apart:

- a row of nine words right before a one-line question (from standard
  input): an error record for the row, a solved record for the question;
- 20 questions as /G writes them (`#===` lines between bands), the fifth row
  of the seventh one short: 20 records, the seventh an error, the other 19
  solved, each with its own index, line and givens;
- a given that the set-up refuses (a clash, a number out of range): the
  record's message names its row and column, the text line stays as it is.

The wall time `ms` varies, so the records are parsed (with the parsers of
check_records.py) rather than compared byte for byte.

usage: check_keep_going.py VOK BANDED20_TXT
"""
import os
import subprocess
import sys

from check_records import GRID, from_csv, from_json

ONE_LINE = GRID[:8] + '.' + GRID[9:]
SHORT_ROW = '  _  9  5    _  _  6    7  _'


def run(vok, args, data=None):
    env = dict(os.environ, LC_ALL='C')
    return subprocess.run([vok] + args, input=data, capture_output=True, env=env,
                          stdin=None if data is not None else subprocess.DEVNULL)


def valid_answer(question, solution):
    """A full 9 x 9 grid that keeps the givens and breaks no rule."""
    if len(solution) != 81 or any(q != '.' and q != s for q, s in zip(question, solution)):
        return False
    units = [[r * 9 + c for c in range(9)] for r in range(9)] + [[r * 9 + c for r in range(9)] for c in range(9)]
    units += [[(br + r) * 9 + bc + c for r in range(3) for c in range(3)] for br in (0, 3, 6) for bc in (0, 3, 6)]
    return all(sorted(solution[i] for i in unit) == list('123456789') for unit in units)


def questions_of(path):
    """The first line and one-line form of every question of a file of
    9 x 9 item lines."""
    out = []
    rows = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            items = line.split()
            if not items or line.lstrip(' ').startswith('#'):
                continue
            if not rows:
                first = number
            rows.append(''.join('.' if x == '_' else x for x in items))
            if len(rows) == 9:
                out.append((first, ''.join(rows)))
                rows = []
    return out


def check_row_before_one_line(vok, errors):
    r = run(vok, ['-', '/K', '/Oj'], ('0 0 0 0 0 0 0 0 0\n%s\n' % ONE_LINE).encode())
    records = from_json(r.stdout)
    got = [(x['index'], x['line'], x['size'], x['result'], x['message'], x['solution']) for x in records]
    want = [(1, 1, 9, 'error', 'required just 9 line for each probrem data', None),
            (2, 2, 9, 'solved', None, GRID)]
    if r.returncode != 0 or got != want:
        errors.append('a row before a one-line question: exit status %d, records %r' % (r.returncode, got))


def check_banded(vok, banded, errors):
    # The seventh question is broken; its record keeps the line of its
    # first row.
    questions = questions_of(banded)
    lines = [3 + 13 * i for i in range(20)]
    for option, parse in (('/Oj', from_json), ('/Oc', from_csv)):
        r = run(vok, [banded, '/K', option])
        records = parse(r.stdout)
        if r.returncode != 0 or len(records) != 20:
            errors.append('%s: exit status %d, %d records' % (option, r.returncode, len(records)))
            continue
        solved = 0
        for i, rec in enumerate(records):
            where = '%s: record %d' % (option, i + 1)
            if rec['index'] != i + 1 or rec['line'] != lines[i]:
                errors.append('%s: index %r, line %r' % (where, rec['index'], rec['line']))
            if i == 6:
                if rec['result'] != 'error' or rec['message'] != 'data cnt err(prev line is 9)\n' + SHORT_ROW:
                    errors.append('%s: %r %r' % (where, rec['result'], rec['message']))
                continue
            question = dict(questions)[lines[i]]
            if rec['result'] == 'solved':
                solved += 1
            if rec['question'] != question or not valid_answer(question, rec['solution'] or ''):
                errors.append('%s: %s, question %r, solution %r' % (where, rec['result'], rec['question'],
                                                                    rec['solution']))
        if solved != 19:
            errors.append('%s: %d solved, expected 19' % (option, solved))


def check_refused_given(vok, errors):
    # A given that the set-up refuses: its row and column (from 1) in the
    # record's message; the text line stays as it was.
    grid = '53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79'
    rows = [list(grid[r * 9:(r + 1) * 9]) for r in range(9)]
    cases = []
    clash = [row[:] for row in rows]
    clash[4][1] = '8'  # the 8 of row 4 is in its box
    cases.append(('box clash', clash, 5, 2))
    clash = [row[:] for row in rows]
    clash[8][0] = '9'  # the row ends with 9: that later given is named
    cases.append(('row clash', clash, 9, 9))
    wide = [row[:] for row in rows]
    wide[2][6] = '12'  # out of range
    cases.append(('out of range', wide, 3, 7))
    for name, grid_rows, row, column in cases:
        text = ''.join(' '.join('_' if x == '.' else x for x in r) + '\n' for r in grid_rows).encode()
        for args, english in ((['/Oj'], True), (['/Oj', '/Y9'], False), (['/Oc'], True)):
            r = run(vok, ['-', '/K'] + args, text)
            records = (from_json if args[0] == '/Oj' else from_csv)(r.stdout)
            want = ('Initial data error(rc=4) at row %d, column %d' % (row, column) if english else
                    '問題データに誤りがあります(rc=4): %d 行, %d 列' % (row, column))
            if r.returncode != 0 or [x['message'] for x in records] != [want]:
                errors.append('%s %s: status %d, %r' % (name, ' '.join(args), r.returncode,
                                                         [x['message'] for x in records]))
        r = run(vok, ['-', '/K', '/N9'], text)
        if b'\n# vok:v1.2: Initial data error(rc=4)\n' not in r.stdout:
            errors.append('%s: the text line changed' % name)


def main():
    vok, banded = sys.argv[1], sys.argv[2]
    errors = []
    for check in (lambda: check_row_before_one_line(vok, errors), lambda: check_banded(vok, banded, errors),
                  lambda: check_refused_given(vok, errors)):
        try:
            check()
        except (ValueError, KeyError, IndexError, TypeError) as e:
            errors.append('unreadable records: %r' % e)
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
