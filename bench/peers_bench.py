#!/usr/bin/env python3
"""vok side by side with two other 9 x 9 solvers on the shared collections.

Times, on the same one-line 9 x 9 questions and in one run, vok (solve, grade
and print: /T999 /Np /N9, output to /dev/null), tdoku's example solver
(count up to two and print the solution: `solve 2`) and qqwing (solve, count,
grade: --solve --count-solutions --stats), and prints per set the median
processor time (user + system of the child) of each and the ratios vok/peer.
The programs run in turn, repeat by repeat, so that a change of the machine's
load falls on all of them alike.

Then the completion counter alone: the Boards that vok's trial search counts
on a set (dumped by count_bench --dump-boards, which solves the questions
through the library), counted up to two by vok's 9 x 9 counter
(count_bench --boards) and by tdoku (bench/tdoku_count.c, built here against
its library, given each Board in its candidate form); medians of the best-of
-3 processor seconds of each run, and the ratio.

tdoku is built from its source (../shared/peers/tdoku beside the repository,
or --tdoku DIR) in a temporary folder as ../shared/peers/README.md says;
qqwing is the installed one. Either is left out when it is absent.

usage: peers_bench.py COUNT_BENCH VOK [options]

  COUNT_BENCH     the count_bench binary (cmake -DVOK_BENCH=ON, target
                  count_bench); "-" leaves the counter part out
  VOK             the vok binary
  --corpus DIR    the corpus folder; default shared/corpus beside the repository
  --tdoku DIR     tdoku's source folder; default shared/peers/tdoku
  --repeats N     runs of each program on each set (default 5)
  --slice N       questions taken from forum_hardest_1905_11plus (2000; 0: all)
  --mixed N       questions in the mixed 9 x 9 set (1000)
  --only TEXT     only sets whose name contains TEXT (may be repeated)
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, '..'))
sys.path.insert(0, os.path.join(REPO, 'tests', 'tools'))
import compare_builds  # noqa: E402  (question splitting)
import compare_speed  # noqa: E402  (machine and load lines)


def one_line_questions(path):
    """The 81-character questions of a file; None when it holds others."""
    out = []
    for q in compare_builds.read_questions(path):
        lines = [l for l in q if l.strip() and not l.lstrip().startswith(b'#')]
        if len(lines) != 1 or len(lines[0].split()[0]) != 81:
            return None
        out.append(lines[0].split()[0])
    return out


def write_lines(path, lines):
    with open(path, 'wb') as f:
        for l in lines:
            f.write(l + b'\n')
    return path


def make_sets(corpus, tmp, opts):
    sets = []
    for name in ('forum_hardest_1106', 'forum_hardest_1905_11plus', 'magictour_top1465'):
        qs = one_line_questions(os.path.join(corpus, name + '.txt'))
        if name == 'forum_hardest_1905_11plus' and opts.slice:
            qs = qs[:opts.slice]
            name = '%s[%d]' % (name, len(qs))
        sets.append((name, write_lines(os.path.join(tmp, name + '.txt'), qs)))
    pool = []
    for f in sorted(os.listdir(corpus)):
        if f.endswith('.txt') and not f.startswith('royle17'):
            qs = one_line_questions(os.path.join(corpus, f))
            if qs:
                pool.extend(qs)
    mixed = random.Random(11).sample(pool, min(opts.mixed, len(pool)))
    sets.append(('mixed9[%d]' % len(mixed), write_lines(os.path.join(tmp, 'mixed.txt'), mixed)))
    if opts.only:
        sets = [s for s in sets if any(t in s[0] for t in opts.only)]
    return sets


def cpu_run(args, stdin_path=None):
    """Processor seconds (user + system) of one child run."""
    stdin = open(stdin_path, 'rb') if stdin_path else subprocess.DEVNULL
    try:
        proc = subprocess.Popen(args, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
    finally:
        if stdin_path:
            stdin.close()
    return usage.ru_utime + usage.ru_stime


def build_tdoku(src, tmp):
    """Builds tdoku's library, its example solver and our counting driver;
    returns (solve, tdoku_count) or None."""
    if not os.path.isfile(os.path.join(src, 'CMakeLists.txt')):
        return None
    tree = os.path.join(tmp, 'tdoku')
    shutil.copytree(src, tree)
    build = os.path.join(tree, 'build')
    os.makedirs(build, exist_ok=True)
    quiet = {'stdout': subprocess.DEVNULL, 'stderr': subprocess.DEVNULL}
    try:
        subprocess.run(['cmake', '..'], cwd=build, check=True, **quiet)
        subprocess.run(['make', 'tdoku_static'], cwd=build, check=True, **quiet)
        lib = os.path.join(build, 'libtdoku_static.a')
        solve = os.path.join(tree, 'solve')
        subprocess.run(['cc', '-O3', '-march=native', 'example/solve.c', '-Iinclude', lib, '-lstdc++', '-lm',
                        '-o', solve], cwd=tree, check=True, **quiet)
        count = os.path.join(tree, 'tdoku_count')
        subprocess.run(['cc', '-O3', '-march=native', os.path.join(HERE, 'tdoku_count.c'), '-Iinclude', lib,
                        '-lstdc++', '-lm', '-o', count], cwd=tree, check=True, **quiet)
    except (subprocess.CalledProcessError, OSError):
        return None
    return solve, count


def ratio(a, b):
    return '%7.2fx' % (a / b) if b > 0 else '%8s' % '-'


def counted_seconds(args):
    out = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout.decode()
    fields = out.split()
    return int(fields[1]), float(fields[3]), fields[5]


def main():
    parser = argparse.ArgumentParser(description='vok side by side with tdoku and qqwing')
    parser.add_argument('count_bench')
    parser.add_argument('vok')
    parser.add_argument('--corpus', default=os.path.join(REPO, '..', 'shared', 'corpus'))
    parser.add_argument('--tdoku', default=os.path.join(REPO, '..', 'shared', 'peers', 'tdoku'))
    parser.add_argument('--repeats', type=int, default=5)
    parser.add_argument('--slice', type=int, default=2000)
    parser.add_argument('--mixed', type=int, default=1000)
    parser.add_argument('--only', action='append', default=[])
    opts = parser.parse_args()
    vok = os.path.abspath(opts.vok)
    count_bench = None if opts.count_bench == '-' else os.path.abspath(opts.count_bench)

    with tempfile.TemporaryDirectory(prefix='vok-peers-') as tmp:
        tdoku = build_tdoku(os.path.normpath(opts.tdoku), tmp)
        qqwing = shutil.which('qqwing')
        sets = make_sets(os.path.normpath(opts.corpus), tmp, opts)
        print('machine: %s' % compare_speed.machine())
        print('load:    %s (1, 5, 15 min) at start' % compare_speed.load_text())
        print('vok:     %s' % vok)
        print('tdoku:   %s' % ('built from ' + os.path.normpath(opts.tdoku) if tdoku else 'absent: left out'))
        print('qqwing:  %s' % (qqwing or 'absent: left out (apt-get install -y qqwing)'))
        print('repeats: %d, medians of processor seconds (user + system)' % opts.repeats)
        print()
        print('%-32s %6s %9s %9s %9s %9s %9s' % ('set', 'quest.', 'vok s', 'tdoku s', 'vok/td', 'qqwing s',
                                                  'vok/qq'))
        for name, path in sets:
            questions = sum(1 for _ in open(path, 'rb'))
            times = {'vok': [], 'tdoku': [], 'qqwing': []}
            for _ in range(opts.repeats):
                times['vok'].append(cpu_run([vok, path, '/T999', '/Np', '/N9']))
                if tdoku:
                    times['tdoku'].append(cpu_run([tdoku[0], '2'], path))
                if qqwing:
                    times['qqwing'].append(cpu_run([qqwing, '--solve', '--count-solutions', '--stats'], path))
            med = {k: statistics.median(v) if v else 0.0 for k, v in times.items()}
            print('%-32s %6d %9.3f %9s %9s %9s %9s' % (
                name, questions, med['vok'], '%.3f' % med['tdoku'] if tdoku else '-',
                ratio(med['vok'], med['tdoku']) if tdoku else '-', '%.3f' % med['qqwing'] if qqwing else '-',
                ratio(med['vok'], med['qqwing']) if qqwing else '-'))
            sys.stdout.flush()

        if not count_bench:
            return
        print()
        print('The counter alone, on the Boards that the trial search counts (count up to two):')
        print('%-32s %6s %9s %9s %9s  %s' % ('set', 'boards', 'vok s', 'tdoku s', 'vok/td', '0/1/2+/?'))
        for name, path in sets:
            boards = os.path.join(tmp, 'boards.txt')
            subprocess.run([count_bench, '--dump-boards', boards, path], check=True, stdout=subprocess.DEVNULL)
            v, t = [], []
            for _ in range(opts.repeats):
                n, sec, tally = counted_seconds([count_bench, '--boards', boards, '--repeat', '3'])
                v.append(sec)
                if tdoku:
                    t.append(counted_seconds([tdoku[1], boards, '3'])[1])
            mv = statistics.median(v)
            mt = statistics.median(t) if t else 0.0
            print('%-32s %6d %9.4f %9s %9s  %s' % (name, n, mv, '%.4f' % mt if t else '-',
                                                   ratio(mv, mt) if t else '-', tally))
            sys.stdout.flush()
        print()
        print('load:    %s (1, 5, 15 min) at end' % compare_speed.load_text())


if __name__ == '__main__':
    main()
