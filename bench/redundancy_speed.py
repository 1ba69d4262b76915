#!/usr/bin/env python3
"""CPU time of the redundancy check (/R, /R2, /R3) of a new vok build against
a reference build, measured side by side.

Times both binaries on the same question sets, alternating old and new
within each repeat, and prints per set the median CPU seconds (user +
system, of the process alone, so that other work on the machine counts
little) of each, the ratio new/old and the speed-up old/new. Every run also
checks that both builds print the same bytes and exit status (the records
of /Oj runs without their trial counters, which the new build splits).

usage: redundancy_speed.py REF_VOK [NEW_VOK] [options]

  REF_VOK         the reference binary (tests/tools/compare_builds.py builds
                  one from a commit)
  NEW_VOK         the new binary; default build/vok of this repository
  --corpus DIR    the corpus folder; default shared/corpus beside the repository
  --repeats N     timed runs of each binary on each set (default 3)
  --count N       questions taken from each 9 x 9 collection (20)
  --only TEXT     only sets whose name contains TEXT (may be repeated)

Every run gets /T999 (no time-out); standard output is kept for the check.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, '..'))
sys.path.insert(0, os.path.join(REPO, 'tests', 'tools'))
import compare_builds  # noqa: E402  (question splitting, machine line)

# The 9 x 9 collections of the corpus whose questions have 18 givens or more.
COLLECTIONS_9X9 = ('forum_hardest_1106', 'forum_hardest_1905_11plus', 'magictour_top1465', 'magictour_top100',
                   'magictour_topn234', 'norvig_hardest', 'serg_benchmark')


def write_questions(path, questions):
    with open(path, 'wb') as f:
        for q in questions:
            f.write(b'\n'.join(q) + b'\n')
    return path


def make_sets(corpus, tmp, opts):
    """Returns a list of (name, file, arguments)."""
    def load(name):
        return compare_builds.read_questions(os.path.join(corpus, name + '.txt'))

    sets = []
    nine = []
    for name in COLLECTIONS_9X9:
        nine.extend(load(name)[:opts.count])
    path9 = write_questions(os.path.join(tmp, 'nine.txt'), nine)
    for depth in ('/R', '/R2', '/R3'):
        sets.append(('%s 9x9[%d]' % (depth, len(nine)), path9, [depth]))
    sixteen = load('generated_16x16')
    path16 = write_questions(os.path.join(tmp, 'sixteen.txt'), sixteen)
    for depth in ('/R', '/R2', '/R3'):
        sets.append(('%s generated_16x16[%d]' % (depth, len(sixteen)), path16, [depth]))
    large = load('generated_25x25')
    sets.append(('/R generated_25x25[%d]' % len(large), write_questions(os.path.join(tmp, 'large.txt'), large),
                 ['/R']))
    # The two questions where users waited longest.
    sets.append(('/Oj /R generated_25x25 #4', write_questions(os.path.join(tmp, 'q25.txt'), large[3:4]),
                 ['/Oj', '/R']))
    sets.append(('/Oj /R generated_16x16 #10', write_questions(os.path.join(tmp, 'q16.txt'), sixteen[9:10]),
                 ['/Oj', '/R']))
    if opts.only:
        sets = [s for s in sets if any(t in s[0] for t in opts.only)]
    return sets


def without_trials(data):
    return re.sub(rb',"(redundancy_)?trials":(-?[0-9]+|null)|,"ms":[0-9.]+', b'', data)


def timed(vok, path, args, out):
    """Runs vok; returns its CPU seconds, exit status and standard output."""
    with open(out, 'wb') as f:
        proc = subprocess.Popen([vok, path] + args + ['/T999'], stdout=f, stderr=subprocess.DEVNULL,
                                stdin=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
    with open(out, 'rb') as f:
        data = f.read()
    return usage.ru_utime + usage.ru_stime, proc.returncode, without_trials(data)


def machine():
    model = '?'
    try:
        for line in open('/proc/cpuinfo'):
            if line.startswith('model name'):
                model = line.split(':', 1)[1].strip()
                break
    except OSError:
        pass
    return '%s, %d cores' % (model, os.cpu_count() or 0)


def load_text():
    try:
        return ' '.join(open('/proc/loadavg').read().split()[:3])
    except OSError:
        return '?'


def main():
    parser = argparse.ArgumentParser(description='CPU time of the redundancy check, new build against old')
    parser.add_argument('ref')
    parser.add_argument('new', nargs='?', default=os.path.join(REPO, 'build', 'vok'))
    parser.add_argument('--corpus', default=os.path.join(REPO, '..', 'shared', 'corpus'))
    parser.add_argument('--repeats', type=int, default=3)
    parser.add_argument('--count', type=int, default=20)
    parser.add_argument('--only', action='append', default=[])
    opts = parser.parse_args()

    ref, new = os.path.abspath(opts.ref), os.path.abspath(opts.new)
    corpus = os.path.normpath(opts.corpus)
    same = True
    with tempfile.TemporaryDirectory(prefix='vok-redundancy-') as tmp:
        sets = make_sets(corpus, tmp, opts)
        print('machine:   %s' % machine())
        print('load:      %s (1, 5, 15 min) at start' % load_text())
        print('reference: %s' % ref)
        print('new:       %s' % new)
        print('repeats:   %d, medians of CPU seconds; every run with /T999' % opts.repeats)
        print('%-32s %9s %9s %9s %9s' % ('set', 'old s', 'new s', 'new/old', 'speed-up'))
        sys.stdout.flush()
        out = os.path.join(tmp, 'out')
        for name, path, args in sets:
            old_t, new_t, notes = [], [], set()
            for _ in range(opts.repeats):
                t, rc_old, text_old = timed(ref, path, args, out)
                old_t.append(t)
                t, rc_new, text_new = timed(new, path, args, out)
                new_t.append(t)
                if rc_old != rc_new or text_old != text_new:
                    notes.add('OUTPUT DIFFERS')
                    same = False
            mo, mn = statistics.median(old_t), statistics.median(new_t)
            row = '%-32s %9.3f %9.3f %9.3f %8.1fx' % (name, mo, mn, mn / mo if mo else 0.0, mo / mn if mn else 0.0)
            if notes:
                row += '  (' + ', '.join(sorted(notes)) + ')'
            print(row)
            sys.stdout.flush()
        print('load:      %s (1, 5, 15 min) at end' % load_text())
    return 0 if same else 1


if __name__ == '__main__':
    sys.exit(main())
