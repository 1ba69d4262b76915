#!/usr/bin/env python3
"""Runs vok over a question file and checks every answer against the truth
file beside it: the answer must keep the givens, be a valid grid, and equal
the known solution; questions with two solutions must be reported vague.

usage: check_answers.py VOK QUESTIONS.txt [LIMIT]
A LIMIT takes only the first LIMIT questions of a one-line-per-question file.
"""
import os
import subprocess
import sys
import tempfile


def grids(lines, start, n):
    """Reads n grid rows from lines[start:], skipping blank lines."""
    rows, i = [], start
    while len(rows) < n:
        line = lines[i]
        i += 1
        if not line.strip():
            continue
        cells = line.replace('*', ' ').replace('=', ' ').split()
        rows.append([0 if c == '_' else int(c) for c in cells])
    return rows, i


def valid(grid, n):
    box = int(n ** 0.5)
    full = set(range(1, n + 1))
    for i in range(n):
        if set(grid[i]) != full or {grid[r][i] for r in range(n)} != full:
            return False
    for br in range(0, n, box):
        for bc in range(0, n, box):
            if {grid[r][c] for r in range(br, br + box) for c in range(bc, bc + box)} != full:
                return False
    return True


def main():
    vok, qfile = sys.argv[1], sys.argv[2]
    truth = [l.split() for l in open(qfile[:-4] + '.truth') if l.strip()]
    if len(sys.argv) > 3:
        limit = int(sys.argv[3])
        truth = truth[:limit]
        with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False) as f:
            f.writelines(open(qfile).readlines()[:limit])
        qfile_run = f.name
    else:
        qfile_run = qfile
    # No time limit to speak of: slow (sanitizer) builds must not time out.
    out = subprocess.run([vok, qfile_run, '/Np', '/T86400'], capture_output=True, stdin=subprocess.DEVNULL)
    if qfile_run != qfile:
        os.unlink(qfile_run)
    lines = out.stdout.decode('latin-1').split('\n')
    results, i, question = [], 0, None
    while i < len(lines):
        line = lines[i]
        if 'Question ----' in line:
            n = int(truth[len(results)][1])
            question, i = grids(lines, i + 1, n)
            continue
        if line.startswith('# ------ Answer'):
            n = len(question)
            answer, i = grids(lines, i + 1, n)
            verdict = lines[i] if i < len(lines) else ''
            while not verdict.strip():
                i += 1
                verdict = lines[i]
            if 'OR' in verdict:
                continue
            results.append(('vague' if 'vague' in verdict else 'answer', question, answer))
            continue
        if 'conflict!' in line or 'Failure' in line or 'Timeout' in line:
            results.append(('fail', question, None))
        i += 1
    bad = 0
    for (kind, q, a), t in zip(results, truth):
        n, nsol, sol = int(t[1]), int(t[3]), t[4]
        if nsol == 2:
            ok = kind == 'vague'
        else:
            want = [[int(sol[r * n + c], 36) - (9 if n > 9 else 0) for c in range(n)] for r in range(n)]
            ok = (kind == 'answer' and a == want and valid(a, n)
                  and all(q[r][c] in (0, a[r][c]) for r in range(n) for c in range(n)))
        if not ok:
            bad += 1
            print('question %s: %s' % (t[0], kind))
    if len(results) != len(truth):
        print('%d results for %d questions' % (len(results), len(truth)))
        bad += 1
    print('%d passed, %d failed' % (len(truth) - bad, bad))
    return 1 if bad or out.returncode != 0 else 0


if __name__ == '__main__':
    sys.exit(main())
