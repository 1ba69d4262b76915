#!/usr/bin/env python3
"""Speed of a new vok build against an earlier commit, measured side by side.

Builds the reference commit in a temporary git work tree (Release, vok target
only; tests/tools/compare_builds.py does the building), then times both
binaries on the same question sets, alternating old and new within each
repeat, and prints per set the median seconds of each and the ratios.

usage: compare_speed.py REF_COMMIT [NEW_VOK] [options]

  REF_COMMIT      the commit to build as the reference (e.g. 86651a9)
  NEW_VOK         the new binary; default: this work tree built here in
                  Release, like the reference, so that both have the same
                  compiler options
  --ref-vok PATH  use this reference binary instead of building REF_COMMIT
  --corpus DIR    the corpus folder; default shared/corpus beside the repository
  --repeats N     timed runs of each binary on each set (default 3)
  --slice N       questions taken from forum_hardest_1905_11plus (2000)
  --mixed N       questions in the mixed set (1000)
  --only TEXT     only sets whose name contains TEXT (may be repeated)
  --cpu           time each run by its CPU seconds (user + system), not wall

Every run gets /T999 /Np /N9 (no time-out, no echo, English); standard output
goes to /dev/null. The ratio new/old is below 1 when the new build is faster;
speed-up is old/new.
"""
import argparse
import os
import platform
import random
import resource
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, '..'))
sys.path.insert(0, os.path.join(REPO, 'tests', 'tools'))
import compare_builds  # noqa: E402  (building and question splitting)

BASE_ARGS = ['/T999', '/Np', '/N9']


def write_questions(path, questions):
    with open(path, 'wb') as f:
        for q in questions:
            f.write(b'\n'.join(q) + b'\n')
    return path


def make_sets(corpus, tmp, opts):
    """Returns a list of (name, file, extra arguments)."""
    def load(name):
        return compare_builds.read_questions(os.path.join(corpus, name + '.txt'))

    sets = []
    for name in ('forum_hardest_1106', 'magictour_topn234', 'magictour_top1465', 'generated_16x16',
                 'generated_25x25'):
        sets.append((name, os.path.join(corpus, name + '.txt'), []))
    slice_q = load('forum_hardest_1905_11plus')[:opts.slice]
    sets.insert(1, ('forum_hardest_1905_11plus[%d]' % len(slice_q),
                    write_questions(os.path.join(tmp, 'slice.txt'), slice_q), []))

    # The mixed set: questions drawn at random (fixed seed) from every
    # collection whose questions the program accepts as they are.
    pool = []
    for f in sorted(os.listdir(corpus)):
        if f.endswith('.txt') and not f.startswith('royle17'):
            pool.extend(load(f[:-4]))
    rng = random.Random(11)
    mixed = rng.sample(pool, min(opts.mixed, len(pool)))
    sets.append(('mixed[%d]' % len(mixed), write_questions(os.path.join(tmp, 'mixed.txt'), mixed), []))

    hard = load('forum_hardest_1106')
    sets.append(('/R forum_hardest_1106[20]', write_questions(os.path.join(tmp, 'r.txt'), hard[:20]), ['/R']))
    sets.append(('/R2 forum_hardest_1106[5]', write_questions(os.path.join(tmp, 'r2.txt'), hard[:5]), ['/R2']))
    top = load('magictour_top100')
    sets.append(('/R magictour_top100[20]', write_questions(os.path.join(tmp, 'rt.txt'), top[:20]), ['/R']))
    sets.append(('/R2 magictour_top100[5]', write_questions(os.path.join(tmp, 'r2t.txt'), top[:5]), ['/R2']))
    if opts.only:
        sets = [s for s in sets if any(t in s[0] for t in opts.only)]
    return sets


def build_here(tmp):
    build = os.path.join(tmp, 'new-build')
    subprocess.run(['cmake', '-S', REPO, '-B', build, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release',
                    '-DVOK_TESTS=OFF'], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['cmake', '--build', build, '--target', 'vok', '-j2'], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build, 'vok')


# Wall seconds, or with --cpu the run's user and system seconds (steadier
# on a loaded machine).
CPU = False


def timed(vok, path, extra):
    start = time.perf_counter()
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    run = subprocess.run([vok, path] + extra + BASE_ARGS, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    if CPU:
        now = resource.getrusage(resource.RUSAGE_CHILDREN)
        return (now.ru_utime - used.ru_utime) + (now.ru_stime - used.ru_stime), run.returncode
    return time.perf_counter() - start, run.returncode


def machine():
    model = '?'
    try:
        for line in open('/proc/cpuinfo'):
            if line.startswith('model name'):
                model = line.split(':', 1)[1].strip()
                break
    except OSError:
        pass
    return '%s, %d cores, %s %s' % (model, os.cpu_count() or 0, platform.system(), platform.release())


def load_text():
    try:
        return ' '.join(open('/proc/loadavg').read().split()[:3])
    except OSError:
        return '?'


def main():
    parser = argparse.ArgumentParser(description='speed of a new vok build against an earlier commit')
    parser.add_argument('commit')
    parser.add_argument('new', nargs='?')
    parser.add_argument('--ref-vok')
    parser.add_argument('--corpus', default=os.path.join(REPO, '..', 'shared', 'corpus'))
    parser.add_argument('--repeats', type=int, default=3)
    parser.add_argument('--slice', type=int, default=2000)
    parser.add_argument('--mixed', type=int, default=1000)
    parser.add_argument('--only', action='append', default=[])
    parser.add_argument('--cpu', action='store_true')
    opts = parser.parse_args()
    global CPU
    CPU = opts.cpu

    corpus = os.path.normpath(opts.corpus)
    with tempfile.TemporaryDirectory(prefix='vok-speed-') as tmp:
        if opts.new:
            new = os.path.abspath(opts.new)
        else:
            print('building this work tree ...')
            sys.stdout.flush()
            new = build_here(tmp)
        if opts.ref_vok:
            ref = os.path.abspath(opts.ref_vok)
        else:
            print('building %s ...' % opts.commit)
            sys.stdout.flush()
            ref = compare_builds.build_reference(opts.commit, tmp)
        sets = make_sets(corpus, tmp, opts)
        print('machine:   %s' % machine())
        print('load:      %s (1, 5, 15 min) at start' % load_text())
        print('reference: %s' % opts.commit)
        print('new:       %s' % new)
        print('repeats:   %d, medians; arguments %s' % (opts.repeats, ' '.join(BASE_ARGS)))
        print('%-30s %10s %10s %9s %9s' % ('set', 'old s', 'new s', 'new/old', 'speed-up'))
        sys.stdout.flush()
        for name, path, extra in sets:
            old_t, new_t, bad = [], [], []
            for _ in range(opts.repeats):
                t, rc = timed(ref, path, extra)
                old_t.append(t)
                if rc:
                    bad.append('old exit %d' % rc)
                t, rc = timed(new, path, extra)
                new_t.append(t)
                if rc:
                    bad.append('new exit %d' % rc)
            mo, mn = statistics.median(old_t), statistics.median(new_t)
            row = '%-30s %10.3f %10.3f %9.3f %8.2fx' % (name, mo, mn, mn / mo if mo else 0.0,
                                                         mo / mn if mn else 0.0)
            if bad:
                row += '  (' + ', '.join(sorted(set(bad))) + ')'
            print(row)
            sys.stdout.flush()
        print('load:      %s (1, 5, 15 min) at end' % load_text())
    return 0


if __name__ == '__main__':
    sys.exit(main())
