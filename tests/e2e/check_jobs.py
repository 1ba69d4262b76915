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

With `limits` (not for the sanitizer builds, whose shadow memory needs more
address space than any limit here) it checks instead that a lack of memory
never aborts a run with threads: small 9 x 9, 16 x 16 and 25 x 25 files under
/Oj /P /R, with /J2 and /J8, under `ulimit -v` from 5,000 to 60,000 KB in
steps of 1,000. Every run must end with status 0 or 71, never by a signal;
with 0 the records are those of /J1 without a limit, with 71 a part of them
from the start, each whole, and the shortage line last on standard error.
Threads that could not be started may be said once on standard error.

usage: check_jobs.py VOK CORPUS_DIR [quick|limits]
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


FEWER_THREADS = re.compile(rb'vok: [0-9]+ of [0-9]+ threads could not be started \([^)\n]*\); going on with [0-9]+\n')
SHORTAGE = re.compile(rb'\n!! storage shortage,[a-z]+ failed\([^\n]*\)\s?!!\n$')


def limited(vok, path, args, kb):
    """A run under ulimit -v kb."""
    return subprocess.run(['/bin/sh', '-c', 'ulimit -v %d && exec "$@"' % kb, 'sh', vok, path] + args,
                          capture_output=True, stdin=subprocess.DEVNULL, env=dict(os.environ, LC_ALL='C'))


def check_limits(vok, corpus, work, tag):
    """No run with threads ends by a signal for want of memory."""
    files = []
    for name, n in (('norvig_hardest', 9), ('generated_16x16', 16), ('generated_25x25', 25)):
        with open(os.path.join(corpus, name + '.txt'), 'rb') as f:
            rows = [line for line in f if line.split() and not line.lstrip(b' ').startswith(b'#')]
        path = os.path.join(work, 'jobs-limits-%d-%s.txt' % (n, tag))
        with open(path, 'wb') as f:
            f.writelines(rows[:4] if n == 9 else rows[:2 * n] if n == 16 else rows[:n])
        files.append(path)
    args = ['/Oj', '/P', '/R', '/T2']
    runs = statuses = 0
    seen = {}
    for path in files:
        ref = run(vok, path, args + ['/J1'])
        if ref.returncode != 0:
            failures.append('%s: status %d without a limit' % (path, ref.returncode))
            continue
        want = without_ms(ref.stdout).split(b'\n')
        for kb in range(5000, 60001, 1000):
            for j in ('/J2', '/J8'):
                got = limited(vok, path, args + [j], kb)
                runs += 1
                seen[got.returncode] = seen.get(got.returncode, 0) + 1
                where = '%s %s at %d KB' % (os.path.basename(path), j, kb)
                err = FEWER_THREADS.sub(b'', got.stderr, count=1)
                lines = without_ms(got.stdout).split(b'\n')
                if got.returncode == 0:
                    ok = lines == want and err == b''
                elif got.returncode == 71:
                    # Whole records from the start (the last line is empty:
                    # each record ends with its line break), then the shortage.
                    ok = (lines[-1] == b'' and lines[:-1] == want[:len(lines) - 1] and
                          SHORTAGE.search(err) is not None and err.count(b'!!') == 2)
                elif got.returncode == 127 and b'error while loading shared libraries' in got.stderr:
                    ok = True  # too little for the loader: vok never ran (not here, at 5,000 KB)
                else:
                    ok = False
                if not ok:
                    failures.append('%s: status %d, %d bytes out, standard error %r' %
                                    (where, got.returncode, len(got.stdout), got.stderr[-200:]))
    for path in files:
        os.remove(path)
    print('%d runs under ulimit -v: %s' % (runs, ', '.join('status %d: %d' % kv for kv in sorted(seen.items()))))


def main():
    vok, corpus = sys.argv[1], sys.argv[2]
    quick = len(sys.argv) > 3 and sys.argv[3] == 'quick'
    if len(sys.argv) > 3 and sys.argv[3] == 'limits':
        check_limits(vok, corpus, os.environ.get('TMPDIR', '/tmp'), str(os.getpid()))
        for line in failures:
            print('FAIL', line)
        print('%d differences' % len(failures))
        return 1 if failures else 0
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
