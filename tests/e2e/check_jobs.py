#!/usr/bin/env python3
"""/J2 and /J4 write the same bytes as /J1, with the same exit status.

For each file and option family the run with /J1 is the reference; the runs
with /J2 and /J4 must give the same standard output, the same standard error
and the same exit status. In records the wall time `ms` is left out of the
comparison (it is the one field that varies). The files:

- questions of the shared corpus (9 x 9 one-line files, 16 x 16 item lines)
  in text, /P, /R, /R2, /Yt, /Ys, /Y9, /Oj, /Oc and /Oj /P /R;
- the damaged collection of check_damaged_collection.py (1,400 questions,
  400 of them damaged) under /K in text, /Oj and /Oc, and without /K, where
  the first damaged question ends the run (status 8) after the output of
  every question before it;
- its collection of questions separated by blank lines under /K, in text
  and /Oj;
- a file whose fourth question has too few givens, found by a worker while
  later questions are solved: without /K the run ends there (status 8) with
  the same output as /J1, in text and records;
- the same file read from standard input;
- the options /J and /J0 (one thread per processor) and /J1 against a run
  without /J.

With `quick` (for a build under the thread sanitizer, which runs many times
slower) only a part of each set runs: the text, /Oj and /P families, the
damaged collection under /K /Oj, and the file whose fourth question fails.

usage: check_jobs.py VOK CORPUS_DIR [quick]
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tools'))
from check_damaged_collection import build, build_separated  # noqa: E402

MS_JSON = re.compile(rb'"ms":[0-9.]+')
# CSV: ms is the field before the line end (no seed field without /G).
MS_CSV = re.compile(rb',[0-9]+\.[0-9]{3}\r\n')

# No time limit, and no progress lines: /J1 writes one on standard error when
# a trial search runs past its interval (as it may under the thread
# sanitizer on a busy machine), and more threads leave them out.
NO_LIMIT = '/T999/99999'

failures = []


def run(vok, path, args, data=None):
    env = dict(os.environ, LC_ALL='C')
    return subprocess.run([vok, path] + args, input=data, capture_output=True, env=env,
                          stdin=None if data is not None else subprocess.DEVNULL)


def without_ms(out):
    return MS_CSV.sub(b',\r\n', MS_JSON.sub(b'"ms":0', out))


def compare(vok, path, args, label, data=None, threads=('/J2', '/J4'), reference='/J1'):
    ref = run(vok, path, args + ([reference] if reference else []), data)
    for j in threads:
        got = run(vok, path, args + [j], data)
        same = (without_ms(got.stdout) == without_ms(ref.stdout) and got.stderr == ref.stderr
                and got.returncode == ref.returncode)
        if not same:
            failures.append('%s %s: status %d/%d, %d/%d bytes out, %d/%d bytes err' % (
                label, j, ref.returncode, got.returncode, len(ref.stdout), len(got.stdout),
                len(ref.stderr), len(got.stderr)))
    return ref


def first_lines(path, n, tmp):
    with open(path, 'rb') as f:
        lines = [line for line in f if line.strip() and not line.startswith(b'#')][:n]
    with open(tmp, 'wb') as f:
        f.writelines(lines)
    return tmp


def main():
    vok, corpus = sys.argv[1], sys.argv[2]
    quick = len(sys.argv) > 3 and sys.argv[3] == 'quick'
    work = os.environ.get('TMPDIR', '/tmp')
    tag = str(os.getpid())

    nine = first_lines(os.path.join(corpus, 'magictour_top1465.txt'), 120,
                       os.path.join(work, 'jobs-nine-%s.txt' % tag))
    small = first_lines(os.path.join(corpus, 'magictour_top95.txt'), 12,
                        os.path.join(work, 'jobs-small-%s.txt' % tag))
    sixteen = os.path.join(corpus, 'generated_16x16.txt')
    families = [(nine, []), (nine, ['/P']), (nine, ['/Ys']), (nine, ['/Y9']), (nine, ['/Oj']), (nine, ['/Oc']),
                (small, ['/R']), (small, ['/R2']), (small, ['/Yt']), (small, ['/Oj', '/P', '/R']),
                (small, ['/Oc', '/R']), (sixteen, []), (sixteen, ['/Oj', '/P'])]
    if quick:
        families = [(nine, []), (nine, ['/Oj']), (small, ['/P', '/R']), (sixteen, ['/Oj', '/P'])]
    for path, args in families:
        ref = compare(vok, path, [NO_LIMIT] + args, '%s %s' % (os.path.basename(path), ' '.join(args)))
        if ref.returncode != 0:
            failures.append('%s %s: status %d' % (path, ' '.join(args), ref.returncode))

    damaged = os.path.join(work, 'jobs-damaged-%s.txt' % tag)
    with open(damaged, 'wb') as f:
        f.write(build(corpus)[0])
    for args in ([['/K', '/Oj']] if quick else [['/K'], ['/K', '/Oj'], ['/K', '/Oc'], ['/K', '/Y9']]):
        compare(vok, damaged, [NO_LIMIT] + args, 'damaged ' + ' '.join(args))
    # Questions separated by blank lines, some damaged: rows passed over
    # as the rest of a question the same way in every thread.
    separated = os.path.join(work, 'jobs-separated-%s.txt' % tag)
    with open(separated, 'wb') as f:
        f.write(build_separated(corpus)[0])
    for args in ([['/K', '/Oj']] if quick else [['/K'], ['/K', '/Oj']]):
        compare(vok, separated, [NO_LIMIT] + args, 'separated ' + ' '.join(args))
    # Without /K the first damaged question ends the run.
    for args in ([] if quick else [[], ['/Oj']]):
        ref = compare(vok, damaged, [NO_LIMIT] + args, 'damaged without /K ' + ' '.join(args))
        if ref.returncode != 8:
            failures.append('damaged without /K %s: status %d, not 8' % (' '.join(args), ref.returncode))

    # An error found by a worker: the fourth of twelve questions has 17 givens.
    with open(nine, 'rb') as f:
        lines = f.readlines()[:12]
    few = bytearray(lines[3])
    kept = 0
    for i in range(81):
        if few[i:i + 1] not in (b'.', b'0'):
            kept += 1
            if kept > 17:
                few[i:i + 1] = b'.'
    lines[3] = bytes(few)
    fewfile = os.path.join(work, 'jobs-few-%s.txt' % tag)
    with open(fewfile, 'wb') as f:
        f.writelines(lines)
    for args in ([[], ['/K', '/Oj']] if quick else [[], ['/Oj'], ['/Oc'], ['/K'], ['/K', '/Oj']]):
        ref = compare(vok, fewfile, [NO_LIMIT] + args, 'few givens ' + ' '.join(args))
        want = 0 if '/K' in args else 8
        if ref.returncode != want:
            failures.append('few givens %s: status %d, not %d' % (' '.join(args), ref.returncode, want))
    with open(fewfile, 'rb') as f:
        data = f.read()
    compare(vok, '-', [NO_LIMIT], 'few givens from standard input', data=data)
    if not quick:
        compare(vok, '-', [NO_LIMIT, '/K'], 'few givens from standard input /K', data=data)
        # /J and /J0: a thread per processor; /J1 is the run without /J.
        compare(vok, nine, [NO_LIMIT], 'one per processor', threads=('/J', '/J0'))
        compare(vok, nine, [NO_LIMIT], '/J1 and no /J', threads=('/J1',), reference=None)

    for name in (nine, small, damaged, separated, fewfile):
        os.remove(name)
    for line in failures:
        print('FAIL', line)
    print('%d differences' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
