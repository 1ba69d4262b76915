#!/usr/bin/env python3
"""Generation rates of vok's question generator (/G), side by side with
`qqwing --generate N --one-line` when qqwing is installed.

For each row it runs vok once with a fixed seed and prints the questions
made, wall seconds, CPU seconds of the child and questions per second (by
wall time and by CPU time; on a shared machine the CPU rate is the steadier
one). qqwing's 9 x 9 rate is measured in the same run, and the ratio of vok's
rate to it is shown for the 9 x 9 rows. With --check, the 9 x 9 outputs are
also checked question by question (unique, minimal, levels as the ordinary
run prints them) with the checker of the test suite.

usage: bench_generate.py VOK [--scale F] [--check] [--big] [--big-limit S]

  --scale F      multiply the question counts by F (default 1)
  --check        check the generated 9 x 9 questions (slow)
  --big          also time 25 x 25 (one question, may take long)
  --big-limit S  stop the 25 x 25 run after S seconds (default 900); the
                 row then shows what was made by then
"""
import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'e2e'))


def child_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(args, limit=None):
    cpu0, wall0 = child_cpu(), time.perf_counter()
    try:
        run = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                             timeout=limit)
        out = run.stdout
    except subprocess.TimeoutExpired as stopped:
        out = stopped.stdout or b''
    return out, time.perf_counter() - wall0, child_cpu() - cpu0


def row(name, made, wall, cpu, reference=None):
    wall_rate = made / wall if wall > 0 else 0.0
    cpu_rate = made / cpu if cpu > 0 else 0.0
    text = '%-28s %6d %9.2f %9.2f %10.2f %10.2f' % (name, made, wall, cpu, wall_rate, cpu_rate)
    if reference:
        text += '   %5.1fx' % (cpu_rate / reference)
    print(text)
    return cpu_rate


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('vok')
    parser.add_argument('--scale', type=float, default=1.0)
    parser.add_argument('--check', action='store_true')
    parser.add_argument('--big', action='store_true')
    parser.add_argument('--big-limit', type=float, default=900.0)
    opts = parser.parse_args()
    vok = os.path.abspath(opts.vok)

    def n(count):
        return max(1, int(count * opts.scale))

    print('%-28s %6s %9s %9s %10s %10s   %s' % ('run', 'made', 'wall s', 'cpu s', 'per s wall', 'per s cpu',
                                               'vs qqwing (cpu)'))
    reference = None
    qqwing = shutil.which('qqwing')
    if qqwing:
        out, wall, cpu = timed([qqwing, '--generate', str(n(200)), '--one-line'])
        made = sum(1 for line in out.decode().split('\n') if len(line) == 81)
        reference = row('qqwing --generate %d' % n(200), made, wall, cpu)
    else:
        print('(qqwing not installed: no reference)')

    runs = [('9x9 any level', '/G%d' % n(500), True, None),
            ('9x9 level 3 (Hard)', '/G%d/3' % n(200), True, None),
            ('9x9 level 4 (Hard+)', '/G%d/4' % n(200), True, None),
            ('9x9 level 5 (Hard++)', '/G%d/5' % n(20), True, None),
            ('16x16 any level', '/G%d/0/4' % n(40), False, None)]
    if opts.big:
        runs.append(('25x25 any level', '/G1/0/5', False, opts.big_limit))
    outputs = []
    for name, arg, small, limit in runs:
        out, wall, cpu = timed([vok, arg, '/S1'], limit)
        made = len(re.findall(rb'^# vok /G \d+/\d+ level ', out, re.M))
        row(name, made, wall, cpu, reference if small else None)
        if small:
            outputs.append((name, out))

    if opts.check:
        import check_generate
        for name, out in outputs:
            questions = check_generate.parse(out)
            for fields, grid in questions:
                check_generate.check_question(fields, grid, 18)
            claimed = [fields[2] for fields, _ in questions]
            assert check_generate.ordinary_levels(vok, out) == claimed, name + ': levels differ'
            print('checked %d questions of %s' % (len(questions), name))
    return 0


if __name__ == '__main__':
    sys.exit(main())
