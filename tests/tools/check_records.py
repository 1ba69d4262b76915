#!/usr/bin/env python3
"""Runs vok with JSON records (/Oj, /K, standard input) over a question file
and checks the records against the truth file beside it: one record per
question, `solutions` equal to the truth's count of solutions, every
solved record's `solution` equal to the known solution, no question with
two solutions called solved, and every vague record's `solution` and
`alternative` two different boards that keep its givens and break no rule.

usage: check_records.py VOK QUESTIONS.txt [LIMIT] [OPTION ...]
A LIMIT (a number) takes only the first LIMIT questions of a one-line file;
further arguments are passed to vok (for example /M17).
"""
import json
import subprocess
import sys


def one_line(truth, n):
    """A truth solution in the one-line form of the records: 9 x 9 digits as
    they are; larger grids have A = 1 ... Y = 25, records 1-9 and a-p."""
    if n == 9:
        return truth
    return ''.join(str(v) if v <= 9 else chr(ord('a') + v - 10) for v in (ord(c) - 64 for c in truth))


def values(line, n):
    return [0 if ch == '.' else int(ch, 36) for ch in line]


def fits(question, grid, n):
    """Whether grid keeps the question's givens and has no number twice in
    a row, column or box. The trial search shows the boards of an ambiguous
    question as they stood at the level where the second solution appeared,
    so cells may be empty; a board without empty cells is a completion."""
    q, g = values(question, n), values(grid, n)
    if len(g) != n * n or any(v and v != w for v, w in zip(q, g)):
        return False
    b = int(round(n ** 0.5))
    units = [[r * n + c for c in range(n)] for r in range(n)] + [[r * n + c for r in range(n)] for c in range(n)]
    units += [[(br * b + r) * n + bc * b + c for r in range(b) for c in range(b)] for br in range(b) for bc in range(b)]
    for u in units:
        placed = [g[i] for i in u if g[i]]
        if len(placed) != len(set(placed)):
            return False
    return True


def main():
    vok, qfile = sys.argv[1], sys.argv[2]
    rest = sys.argv[3:]
    limit = int(rest.pop(0)) if rest and rest[0].isdigit() else None
    truth = [l.split() for l in open(qfile[:-4] + '.truth') if l.strip()]
    with open(qfile, 'rb') as f:
        data = f.read()
    if limit is not None:
        truth = truth[:limit]
        data = b''.join(data.splitlines(True)[:limit])
    # No time limit to speak of: slow (sanitizer) builds must not time out.
    run = subprocess.run([vok, '-', '/K', '/Oj', '/T86400'] + rest, input=data, capture_output=True)
    records = [json.loads(line) for line in run.stdout.decode('utf-8').splitlines()]
    bad = 0
    if run.returncode != 0:
        print('exit status %d: %r' % (run.returncode, run.stderr[-300:]))
        bad += 1
    if len(records) != len(truth):
        print('%d records for %d questions' % (len(records), len(truth)))
        bad += 1
    solved = 0
    for rec, t in zip(records, truth):
        n, nsol, sol = int(t[1]), int(t[3]), t[4]
        problems = []
        if rec['index'] != int(t[0]):
            problems.append('index %r' % rec['index'])
        if rec['solutions'] != nsol:
            problems.append('solutions %r, truth %d' % (rec['solutions'], nsol))
        if nsol == 2 and rec['result'] == 'solved':
            problems.append('two solutions called solved')
        if rec['result'] == 'vague':
            if rec['solution'] == rec['alternative'] or not all(
                    fits(rec['question'], rec[k], n) for k in ('solution', 'alternative')):
                problems.append('vague boards %r, %r' % (rec['solution'], rec['alternative']))
        if rec['result'] == 'solved':
            solved += 1
            if rec['solution'] != one_line(sol, n):
                problems.append('solution %r' % rec['solution'])
        if problems:
            bad += 1
            print('question %s (%s): %s' % (t[0], rec['result'], '; '.join(problems)))
    print('%d records, %d solved, %d wrong' % (len(records), solved, bad))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
