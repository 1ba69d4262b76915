#!/usr/bin/env python3
"""Compares the output of two vok builds byte for byte.

Builds an earlier commit in a temporary git work tree (Release, vok target
only), then runs that reference binary and a new binary on a list of question
files with a list of option families, and compares standard output byte for
byte and the exit status. Prints one line per file and option family, and a
total: "N runs, N identical, N differ". Exits with 1 when any run differs.

usage: compare_builds.py REF_COMMIT [NEW_VOK] [options]

  REF_COMMIT        the commit to build as the reference (e.g. 86651a9)
  NEW_VOK           the new binary; default build/vok of this repository
  --ref-vok PATH    use this reference binary instead of building REF_COMMIT
  --files F ...     question files; default: every *.txt of the shared corpus
  --corpus DIR      the corpus folder; default shared/corpus beside the repository
  --families A ...  option families out of: default P Ys Y9 R R2 R3 Rbig Yt K
                    Oc Oj OjPR OcR G (default: all of them)
  --limit N         one-line files are cut to their first N questions (300)
  -j N              runs at the same time (1 or 2; default 2)
  --keep DIR        keep the outputs of differing runs in DIR

Families (each run also gets /T999 so that no question times out):
  default, P, Ys, Y9  every file (cut to --limit questions)
  R                   /R on the first 20 questions of small 9 x 9 files
  R2                  /R2 on the first 5 questions of small 9 x 9 files
  R3                  /R3 on the first 5 questions of small 9 x 9 files
  Rbig                /R on every question of the 16 x 16 and 25 x 25 files
  Yt                  /Yt on the first 3 questions of a few files
  K, Oc, Oj           /K, /Oc, /Oj on every file (records without their ms)
  OjPR                /Oj /P /R on the first 20 questions of small 9 x 9 files
  OcR                 /Oc /R on the first 20 questions of small 9 x 9 files
Records of runs with /R are compared without their trials and
redundancy_trials fields (the check's trials are counted apart from the
solve's, and the check needs fewer of them); every other field is compared.
  G                   the generator with fixed seeds on 9 x 9 and 16 x 16
Files whose questions have fewer than 18 givens (royle17_sample) are run with
/M17 only when both binaries accept that option; otherwise they are skipped.
"""
import argparse
import concurrent.futures
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, '..', '..'))

# Files that need a lowered minimum of givens.
LOW_GIVENS = ('royle17',)
# 9 x 9 files small enough for the redundancy families.
SMALL_9X9 = ('norvig_hardest', 'magictour_top95', 'magictour_topn87', 'magictour_top100',
             'magictour_topn234', 'forum_hardest_1106')
# Files of the larger grids.
LARGE = ('generated_16x16', 'generated_25x25')
# Files for trace mode.
TRACE_FILES = ('norvig_hardest', 'magictour_top95', 'generated_16x16')

FAMILIES = {
    'default': ([], None, None),
    'P': (['/P'], None, None),
    'Ys': (['/Ys'], None, None),
    'Y9': (['/Y9'], None, None),
    'R': (['/R'], 20, SMALL_9X9),
    'R2': (['/R2'], 5, SMALL_9X9),
    'R3': (['/R3'], 5, SMALL_9X9),
    'Rbig': (['/R'], 10, LARGE),
    'Yt': (['/Yt'], 3, TRACE_FILES),
    'K': (['/K'], None, None),
    'Oc': (['/Oc'], None, None),
    'Oj': (['/Oj'], None, None),
    'OjPR': (['/Oj', '/P', '/R'], 20, SMALL_9X9),
    'OcR': (['/Oc', '/R'], 20, SMALL_9X9),
}
FAMILY_ORDER = ['default', 'P', 'Ys', 'Y9', 'R', 'R2', 'R3', 'Rbig', 'Yt', 'K', 'Oc', 'Oj', 'OjPR', 'OcR', 'G']
# Record families: the wall time of each record (ms) is left out.
RECORD_FAMILIES = ('Oc', 'Oj', 'OjPR', 'OcR')
# Generator runs (no file): fixed seeds on 9 x 9 and 16 x 16.
GENERATOR_RUNS = (['/G200', '/S1'], ['/G100/5', '/S7'], ['/G30/0', '/S3', '/Oj'], ['/G3/0/4', '/S1'],
                  ['/G2/5/4', '/S5', '/Oc'])


def read_questions(path):
    """Splits a question file into questions, each the list of its lines
    (comment lines before a question go with it)."""
    questions, current, pending, rows_needed = [], [], [], None
    for line in open(path, 'rb'):
        text = line.rstrip(b'\r\n')
        stripped = text.lstrip(b' ')
        if stripped.startswith(b'#') or not stripped.strip():
            pending.append(text)
            continue
        first = stripped.split()[0]
        if len(first) == 81 and not current:
            questions.append(pending + [text])
            pending = []
            continue
        current.extend(pending)
        pending = []
        current.append(text)
        if rows_needed is None:
            rows_needed = len(stripped.split())
        if sum(1 for t in current if t.strip() and not t.lstrip().startswith(b'#')) == rows_needed:
            questions.append(current)
            current, rows_needed = [], None
    return questions


def cut_file(src, count, tmp):
    """Returns src itself when it holds at most count questions, otherwise a
    temporary file with its first count questions."""
    questions = read_questions(src)
    if len(questions) <= count:
        return src, len(questions)
    name = os.path.basename(src)[:-4] + '.first%d.txt' % count
    path = os.path.join(tmp, name)
    if not os.path.exists(path):
        with open(path, 'wb') as f:
            for q in questions[:count]:
                f.write(b'\n'.join(q) + b'\n')
    return path, count


def build_reference(commit, tmp):
    """Builds commit in a temporary work tree; returns the path of a copy of
    its vok binary. The work tree is removed again."""
    tree = os.path.join(tmp, 'ref-tree')
    subprocess.run(['git', '-C', REPO, 'worktree', 'add', '--detach', tree, commit],
                   check=True, stdout=subprocess.DEVNULL)
    try:
        build = os.path.join(tree, 'build')
        subprocess.run(['cmake', '-S', tree, '-B', build, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release',
                        '-DVOK_TESTS=OFF'], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(['cmake', '--build', build, '--target', 'vok', '-j2'], check=True,
                       stdout=subprocess.DEVNULL)
        binary = os.path.join(tmp, 'vok-ref')
        shutil.copy2(os.path.join(build, 'vok'), binary)
    finally:
        subprocess.run(['git', '-C', REPO, 'worktree', 'remove', '--force', tree],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return binary


def accepts(vok, args, tmp):
    """Whether vok takes the arguments without a fatal end (run on an empty file)."""
    empty = os.path.join(tmp, 'empty.txt')
    open(empty, 'w').close()
    run = subprocess.run([vok, empty] + args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         stdin=subprocess.DEVNULL)
    return run.returncode == 0


def without_ms(path):
    """Rewrites a file of records with every ms field emptied: JSON members
    "ms":N and, in CSV, the column named ms in the header line."""
    data = open(path, 'rb').read()
    if data.startswith(b'{'):
        data = re.sub(rb'"ms":[0-9.eE+-]+', b'"ms":0', data)
    else:
        lines = data.split(b'\r\n')
        header = lines[0].split(b',') if lines else []
        if b'ms' in header:
            # The ms field is the last one of the form digits.digits (a seed
            # after it has no point; quoted texts come before it).
            out = [lines[0]]
            for line in lines[1:]:
                parts = line.split(b',')
                idx = [i for i, p in enumerate(parts) if re.fullmatch(rb'[0-9]+\.[0-9]+', p)]
                if idx:
                    parts[idx[-1]] = b''
                out.append(b','.join(parts))
            data = b'\r\n'.join(out)
    open(path, 'wb').write(data)


def without_trials(path):
    """Rewrites a file of records without the trial counters: JSON members
    "trials" and "redundancy_trials" are dropped, and so are the CSV columns
    of those names (they come before every field that may be quoted)."""
    data = open(path, 'rb').read()
    if data.startswith(b'{'):
        data = re.sub(rb',"(redundancy_)?trials":(-?[0-9]+|null)', b'', data)
    else:
        lines = data.split(b'\r\n')
        header = lines[0].split(b',') if lines else []
        drop = [i for i, name in enumerate(header) if name in (b'trials', b'redundancy_trials')]
        if drop:
            out = []
            for line in lines:
                parts = line.split(b',', max(drop) + 1)
                if len(parts) > max(drop) + 1:
                    parts = [p for i, p in enumerate(parts) if i not in drop]
                out.append(b','.join(parts))
            data = b'\r\n'.join(out)
    open(path, 'wb').write(data)


def run_one(vok, path, args, out, timeout):
    env = dict(os.environ, LC_ALL='C', LANG='C')
    with open(out, 'wb') as f:
        try:
            run = subprocess.run([vok] + ([path] if path else []) + args, stdout=f, stderr=subprocess.DEVNULL,
                                 stdin=subprocess.DEVNULL, env=env, timeout=timeout)
            rc = run.returncode
        except subprocess.TimeoutExpired:
            rc = 'timeout'
    if any(a.upper().startswith(('/OC', '/OJ')) for a in args):
        without_ms(out)
        if any(a.upper().startswith('/R') for a in args):
            without_trials(out)
    return rc


def first_difference(a, b):
    with open(a, 'rb') as fa, open(b, 'rb') as fb:
        line = 1
        for la, lb in zip(fa, fb):
            if la != lb:
                return line
            line += 1
    return line


def compare(job, ref, new, tmp, keep, timeout):
    label, path, args = job
    tag = label.replace(' ', '_').replace('/', '')
    out_ref = os.path.join(tmp, tag + '.ref.out')
    out_new = os.path.join(tmp, tag + '.new.out')
    rc_ref = run_one(ref, path, args, out_ref, timeout)
    rc_new = run_one(new, path, args, out_new, timeout)
    same_out = filecmp.cmp(out_ref, out_new, shallow=False)
    size = os.path.getsize(out_new)
    if same_out and rc_ref == rc_new and rc_ref != 'timeout':
        text = '%-58s identical (%d bytes, exit %s)' % (label, size, rc_new)
        ok = True
    else:
        why = []
        if not same_out:
            why.append('stdout differs from line %d' % first_difference(out_ref, out_new))
        if rc_ref != rc_new:
            why.append('exit %s vs %s' % (rc_ref, rc_new))
        if rc_ref == 'timeout' or rc_new == 'timeout':
            why.append('a run hit the harness time-out')
        text = '%-58s DIFFER: %s' % (label, '; '.join(why))
        ok = False
        if keep:
            os.makedirs(keep, exist_ok=True)
            shutil.copy2(out_ref, keep)
            shutil.copy2(out_new, keep)
    os.remove(out_ref)
    os.remove(out_new)
    return ok, text


def main():
    parser = argparse.ArgumentParser(description='compare the output of two vok builds')
    parser.add_argument('commit')
    parser.add_argument('new', nargs='?', default=os.path.join(REPO, 'build', 'vok'))
    parser.add_argument('--ref-vok')
    parser.add_argument('--files', nargs='+')
    parser.add_argument('--corpus', default=os.path.join(REPO, '..', 'shared', 'corpus'))
    parser.add_argument('--families', nargs='+', choices=FAMILY_ORDER, default=FAMILY_ORDER)
    parser.add_argument('--limit', type=int, default=300)
    parser.add_argument('-j', type=int, default=2, choices=(1, 2))
    parser.add_argument('--keep')
    parser.add_argument('--timeout', type=int, default=3600, help='seconds per run before giving up')
    opts = parser.parse_args()

    new = os.path.abspath(opts.new)
    if not os.access(new, os.X_OK):
        print('no new binary %s' % new, file=sys.stderr)
        return 2
    files = opts.files
    if not files:
        corpus = os.path.normpath(opts.corpus)
        files = sorted(os.path.join(corpus, f) for f in os.listdir(corpus) if f.endswith('.txt'))
    files = [os.path.abspath(f) for f in files]

    with tempfile.TemporaryDirectory(prefix='vok-compare-') as tmp:
        if opts.ref_vok:
            ref = os.path.abspath(opts.ref_vok)
        else:
            print('building %s ...' % opts.commit)
            sys.stdout.flush()
            ref = build_reference(opts.commit, tmp)
        print('reference: %s (%s)' % (opts.commit, ref if opts.ref_vok else 'built'))
        print('new:       %s' % new)
        low_ok = accepts(ref, ['/M17'], tmp) and accepts(new, ['/M17'], tmp)

        jobs = []
        if 'G' in opts.families:
            for args in GENERATOR_RUNS:
                jobs.append(('(no file) ' + ' '.join(args), None, list(args)))
        for fam in [f for f in FAMILY_ORDER if f in opts.families and f != 'G']:
            args, count, only = FAMILIES[fam]
            for src in files:
                name = os.path.basename(src)
                if only and not any(name.startswith(o) for o in only):
                    continue
                extra = []
                if any(name.startswith(o) for o in LOW_GIVENS):
                    if not low_ok:
                        print('%-58s skipped (needs /M17)' % (name + ' ' + ' '.join(args or ['(default)'])))
                        continue
                    extra = ['/M17']
                path, n = cut_file(src, count or opts.limit, tmp)
                run_args = args + extra + ['/T999']
                label = '%s[%d] %s' % (name, n, ' '.join(run_args))
                jobs.append((label, path, run_args))

        total = same = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=opts.j) as pool:
            futures = [pool.submit(compare, job, ref, new, tmp, opts.keep, opts.timeout) for job in jobs]
            for fut in futures:
                ok, text = fut.result()
                total += 1
                same += ok
                print(text)
                sys.stdout.flush()
        print('%d runs, %d identical, %d differ' % (total, same, total - same))
        return 0 if same == total else 1


if __name__ == '__main__':
    sys.exit(main())
