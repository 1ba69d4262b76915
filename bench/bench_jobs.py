#!/usr/bin/env python3
"""Throughput of /Jn against /J1, measured in the same run.

Runs vok on one question file with /J1 and with each thread count asked for
(default 2 and 4), alternating within each repeat, and prints the median
wall and CPU seconds of each, questions per second, and the speed-up over
/J1 (/J1 seconds over /Jn seconds). Every run's standard output is also
checked against the /J1 run's (records without their ms field): a run that
writes other bytes is reported as a failure.

The load average before and after is printed, as other work on the machine
changes what threads can gain.

usage: bench_jobs.py VOK [options]

  VOK             the binary
  --file PATH     the question file; default forum_hardest_1905_11plus of the
                  shared corpus
  --limit N       only the first N questions (default: all)
  --threads N ... thread counts to compare with /J1 (default 2 4)
  --repeats N     timed runs of each (default 3)
  --args A ...    options of every run (default /K /Oj; /T999 /N9 always)
"""
import argparse
import os
import re
import resource
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.normpath(os.path.join(HERE, '..', '..', 'shared', 'corpus'))
MS = re.compile(rb'"ms":[0-9.]+|,[0-9]+\.[0-9]{3}\r\n')


def timed(vok, path, args):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    run = subprocess.run([vok, path] + args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         stdin=subprocess.DEVNULL)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, run.returncode, MS.sub(b'', run.stdout)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('vok')
    ap.add_argument('--file', default=os.path.join(CORPUS, 'forum_hardest_1905_11plus.txt'))
    ap.add_argument('--limit', type=int, default=0)
    ap.add_argument('--threads', type=int, nargs='+', default=[2, 4])
    ap.add_argument('--repeats', type=int, default=3)
    ap.add_argument('--args', nargs='+', default=['/K', '/Oj'])
    opts = ap.parse_args()

    path = opts.file
    tmp = None
    if opts.limit:
        tmp = tempfile.NamedTemporaryFile('wb', suffix='.txt', delete=False)
        with open(opts.file, 'rb') as f:
            taken = 0
            for line in f:
                if taken >= opts.limit:
                    break
                tmp.write(line)
                if line.strip() and not line.startswith(b'#'):
                    taken += 1
        tmp.close()
        path = tmp.name
    with open(path, 'rb') as f:
        questions = sum(1 for line in f if line.strip() and not line.startswith(b'#'))

    args = opts.args + ['/T999', '/N9']
    counts = [1] + opts.threads
    print('file %s, %d questions, options %s; %d processors online' % (
        os.path.basename(opts.file), questions, ' '.join(args), os.cpu_count()))
    print('load average before: %.2f %.2f %.2f' % os.getloadavg())
    walls = {n: [] for n in counts}
    cpus = {n: [] for n in counts}
    reference = None
    failed = False
    for _ in range(opts.repeats):
        for n in counts:
            wall, cpu, status, out = timed(opts.vok, path, args + ['/J%d' % n])
            walls[n].append(wall)
            cpus[n].append(cpu)
            if n == 1 and reference is None:
                reference = (status, out)
            elif (status, out) != reference:
                print('/J%d: output or status differs from /J1' % n)
                failed = True
    print('load average after:  %.2f %.2f %.2f' % os.getloadavg())
    base = statistics.median(walls[1])
    print('%-5s %10s %10s %12s %9s' % ('', 'wall s', 'cpu s', 'questions/s', 'speed-up'))
    for n in counts:
        wall = statistics.median(walls[n])
        print('/J%-3d %10.2f %10.2f %12.0f %8.2fx' % (n, wall, statistics.median(cpus[n]), questions / wall,
                                                     base / wall))
    if tmp:
        os.remove(tmp.name)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
