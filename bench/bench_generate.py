#!/usr/bin/env python3
"""Generation rates of vok's question generator (/G) per size and level,
side by side with `qqwing --generate N --one-line` when qqwing is installed.

9 x 9 and 16 x 16: each row runs vok --repeats times with a fixed seed and
prints the questions made and the median rate by CPU time of the child
(questions per CPU second; on a shared machine the CPU rate is the steadier
one), and the median wall rate. qqwing's rate is measured in the same run,
and the 9 x 9 rows show vok's CPU rate over qqwing's. 25 x 25 (--big): one
question per process, /G1/l/5 with --big-seeds seeds, and the median CPU
seconds per question. Each row names its goal and whether it is met.
With --check, the 9 x 9 outputs are also checked question by question with
the checker of the test suite.

usage: bench_generate.py VOK [--scale F] [--repeats R] [--check]
                             [--big] [--big-seeds K] [--big-levels L,...] [--big-limit S]

  --scale F        multiply the question counts by F (default 1)
  --repeats R      runs per 9 x 9 and 16 x 16 row, median taken (default 3)
  --check          check the generated 9 x 9 questions (slow)
  --big            also time 25 x 25
  --big-seeds K    25 x 25 questions per level, seeds 1..K (default 3)
  --big-levels L   25 x 25 levels, comma separated (default 1,2,3,4,0)
  --big-limit S    wall seconds allowed per 25 x 25 process (default 900)
"""
import argparse
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'e2e'))

LEVELS = ['any level', 'Easy', 'Medium', 'Hard', 'Hard+', 'Hard++']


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


def made_in(out):
    return len(re.findall(rb'^# vok /G \d+/\d+ level ', out, re.M))


def goal_text(met):
    return '' if met is None else ('met' if met else 'NOT met')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('vok')
    parser.add_argument('--scale', type=float, default=1.0)
    parser.add_argument('--repeats', type=int, default=3)
    parser.add_argument('--check', action='store_true')
    parser.add_argument('--big', action='store_true')
    parser.add_argument('--big-seeds', type=int, default=3)
    parser.add_argument('--big-levels', default='1,2,3,4,0')
    parser.add_argument('--big-limit', type=float, default=900.0)
    opts = parser.parse_args()
    vok = os.path.abspath(opts.vok)

    def n(count):
        return max(1, int(count * opts.scale))

    def median_rate(args, count_of):
        cpu_rates, wall_rates, outs = [], [], []
        for _ in range(opts.repeats):
            out, wall, cpu = timed(args)
            made = count_of(out)
            cpu_rates.append(made / cpu if cpu > 0 else 0.0)
            wall_rates.append(made / wall if wall > 0 else 0.0)
            outs.append(out)
        return count_of(outs[0]), statistics.median(cpu_rates), statistics.median(wall_rates), outs[0]

    print('load average at start: %.2f %.2f %.2f' % os.getloadavg())
    print('%-26s %6s %12s %12s %9s  %s' % ('run', 'made', 'per s (cpu)', 'per s (wall)', 'vs qqwing', 'goal'))
    reference = None
    qqwing = shutil.which('qqwing')
    if qqwing:
        made, cpu_rate, wall_rate, _ = median_rate(
            [qqwing, '--generate', str(n(200)), '--one-line'],
            lambda out: sum(1 for line in out.decode().split('\n') if len(line) == 81))
        reference = cpu_rate
        print('%-26s %6d %12.1f %12.1f %9s' % ('qqwing --generate %d' % n(200), made, cpu_rate, wall_rate, '1.0x'))
    else:
        print('(qqwing not installed: no reference)')

    # (box edge, level, count, goal as a function of the CPU rate and qqwing's)
    rows = [(3, 0, 500, lambda r: reference and r >= 10 * reference, '>= 10x qqwing'),
            (3, 1, 500, lambda r: r >= 1000, '>= 1000/s'),
            (3, 2, 200, None, ''), (3, 3, 200, None, ''), (3, 4, 200, None, ''), (3, 5, 20, None, '')]
    rows += [(4, level, 10, lambda r: r >= 2, '>= 2/s') for level in range(6)]
    outputs = []
    for edge, level, count, goal, goal_name in rows:
        side = edge * edge
        name = '%dx%d %s' % (side, side, LEVELS[level])
        made, cpu_rate, wall_rate, out = median_rate([vok, '/G%d/%d/%d' % (n(count), level, edge), '/S1'],
                                                     made_in)
        ratio = '%8.1fx' % (cpu_rate / reference) if reference and edge == 3 else ''
        met = bool(goal(cpu_rate)) if goal else None
        print('%-26s %6d %12.1f %12.1f %9s  %s %s' % (name, made, cpu_rate, wall_rate, ratio, goal_name,
                                                      goal_text(met)))
        if edge == 3:
            outputs.append((level, name, out))

    if opts.big:
        print('%-26s %6s %12s %12s  %s' % ('25x25, one per process', 'made', 'median cpu s', 'max cpu s', 'goal'))
        for level in [int(x) for x in opts.big_levels.split(',')]:
            times, made = [], 0
            for seed in range(1, opts.big_seeds + 1):
                out, wall, cpu = timed([vok, '/G1/%d/5' % level, '/S%d' % seed], opts.big_limit)
                made += made_in(out)
                times.append(cpu)
            median = statistics.median(times)
            goal = 5.0 if level == 1 else 90.0
            print('%-26s %6d %12.1f %12.1f  <= %g s %s' % ('25x25 ' + LEVELS[level], made, median, max(times), goal,
                                                          goal_text(made == len(times) and median <= goal)))

    if opts.check:
        import check_generate
        for level, name, out in outputs:
            questions = check_generate.parse(out)
            bounded = level if 1 <= level <= 4 else None
            for fields, grid in questions:
                check_generate.check_question(fields, grid, 18, minimal=bounded is None)
                if bounded:
                    check_generate.check_bounded(vok, fields, grid, bounded)
            claimed = [fields[2] for fields, _ in questions]
            assert check_generate.ordinary_levels(vok, out) == claimed, name + ': levels differ'
            print('checked %d questions of %s' % (len(questions), name))
    print('load average at end: %.2f %.2f %.2f' % os.getloadavg())
    return 0


if __name__ == '__main__':
    sys.exit(main())
