#!/usr/bin/env python3
"""Benchmark: runs vok over every question file of a corpus folder and prints,
per file, the questions, how many were solved, found vague, timed out or
failed, the seconds taken and the questions per second. When qqwing is
installed, it also times qqwing on the same 9 x 9 questions and prints how
many times longer vok took.

usage: run_bench.py VOK [CORPUS] [--limit N] [--only TEXT] [--time-limit L]

  VOK           the vok binary (nothing is built here)
  CORPUS        folder of question files (*.txt); default: shared/corpus
                beside the repository
  --limit N     take only the first N questions of each file
  --only TEXT   only files whose name contains TEXT (may be repeated)
  --time-limit L  pass /T<L> to vok (vok's own default otherwise)
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


def read_questions(path):
    """Splits a question file into questions. Returns (questions, one_line):
    each question is the list of its lines; one_line tells whether every
    question is a 9 x 9 question of one 81-character line."""
    questions, current, one_line = [], [], True
    rows_needed = None
    for line in open(path, encoding='latin-1'):
        text = line.rstrip('\n')
        stripped = text.lstrip(' ')
        if stripped.startswith('#') or not stripped.strip():
            continue
        first = stripped.split()[0]
        if len(first) == 81 and not current:
            questions.append([text])
            continue
        one_line = False
        current.append(text)
        if rows_needed is None:
            rows_needed = len(stripped.split())
        if len(current) == rows_needed:
            questions.append(current)
            current, rows_needed = [], None
    return questions, one_line and bool(questions)


def run_vok(vok, path, time_limit):
    args = [vok, path, '/Np', '/N9']
    if time_limit:
        args.append('/T%d' % time_limit)
    start = time.perf_counter()
    run = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    counts = {'questions': 0, 'solved': 0, 'vague': 0, 'timeout': 0}
    for line in run.stdout.decode('latin-1').split('\n'):
        if line.startswith('# ------ Question'):
            counts['questions'] += 1
        elif line.startswith('# ====== Success'):
            counts['solved'] += 1
        elif line.startswith('# ?????? Question data is vague'):
            counts['vague'] += 1
        elif line.startswith('# Timeout;'):
            counts['timeout'] += 1
    counts['failed'] = counts['questions'] - counts['solved']
    counts['seconds'] = seconds
    counts['rc'] = run.returncode
    return counts


def run_qqwing(qqwing, lines):
    start = time.perf_counter()
    run = subprocess.run([qqwing, '--solve', '--count-solutions', '--stats'],
                         input=''.join(l + '\n' for l in lines).encode(),
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    out = run.stdout.decode('latin-1')
    return {'seconds': seconds, 'unique': out.count('The solution to the puzzle is unique.'),
            'several': out.count('solutions to the puzzle.')}


def row_text(name, c):
    rate = c['questions'] / c['seconds'] if c['seconds'] > 0 else 0.0
    return '%-30s %7d %7d %6d %7d %6d %9.2f %9.1f' % (name, c['questions'], c['solved'], c['vague'],
                                                      c['timeout'], c['failed'], c['seconds'], rate)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description='vok benchmark over a corpus of question files')
    parser.add_argument('vok')
    parser.add_argument('corpus', nargs='?', default=os.path.join(here, '..', '..', 'shared', 'corpus'))
    parser.add_argument('--limit', type=int, default=0)
    parser.add_argument('--only', action='append', default=[])
    parser.add_argument('--time-limit', type=int, default=0)
    opts = parser.parse_args()

    vok = os.path.abspath(opts.vok)
    corpus = os.path.normpath(opts.corpus)
    if not os.path.isdir(corpus):
        print('no corpus folder %s' % corpus, file=sys.stderr)
        return 2
    qqwing = shutil.which('qqwing')
    files = sorted(f for f in os.listdir(corpus) if f.endswith('.txt'))
    if opts.only:
        files = [f for f in files if any(t in f for t in opts.only)]

    print('vok: %s' % vok)
    print('corpus: %s%s' % (corpus, ', first %d questions of each file' % opts.limit if opts.limit else ''))
    print('qqwing: %s' % (qqwing or 'not installed'))
    head = '%-30s %7s %7s %6s %7s %6s %9s %9s' % ('file', 'quest.', 'solved', 'vague', 'timeout', 'failed',
                                                 'seconds', 'q/sec')
    if qqwing:
        head += ' %10s %8s' % ('qqwing s', 'ratio')
    print(head)
    total = {'questions': 0, 'solved': 0, 'vague': 0, 'timeout': 0, 'failed': 0, 'seconds': 0.0}
    q_vok = q_qq = 0.0
    with tempfile.TemporaryDirectory() as tmp:
        for name in files:
            questions, one_line = read_questions(os.path.join(corpus, name))
            if opts.limit:
                questions = questions[:opts.limit]
            if not questions:
                continue
            path = os.path.join(tmp, name)
            with open(path, 'w', encoding='latin-1') as f:
                for q in questions:
                    f.write('\n'.join(q) + '\n')
            c = run_vok(vok, path, opts.time_limit)
            for k in total:
                total[k] += c[k]
            row = row_text(name, c)
            if c['rc'] != 0:
                row += '  (vok exit status %d)' % c['rc']
            if qqwing and one_line:
                qq = run_qqwing(qqwing, [q[0].split()[0] for q in questions])
                q_vok += c['seconds']
                q_qq += qq['seconds']
                ratio = c['seconds'] / qq['seconds'] if qq['seconds'] > 0 else 0.0
                row += ' %10.2f %7.2fx' % (qq['seconds'], ratio)
            print(row)
            sys.stdout.flush()
    row = row_text('total', total)
    if qqwing and q_qq > 0:
        row += ' %10.2f %7.2fx' % (q_qq, q_vok / q_qq)
    print(row)
    if qqwing:
        print('ratio: vok seconds / qqwing seconds on the same 9 x 9 questions')
    return 0


if __name__ == '__main__':
    sys.exit(main())
