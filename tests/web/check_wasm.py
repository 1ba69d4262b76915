#!/usr/bin/env python3
"""The WebAssembly build writes what the native build writes.

    check_wasm.py NATIVE_VOK WASM_DIR CORPUS_DIR

Runs the native vok and the same program compiled to WebAssembly
(WASM_DIR/web/vok-node.js under node) on a sample of every collection of the
corpus and on the bundled examples, with several option families, and
compares standard output (records without their ms) and exit status byte for
byte. Exit 77 (a skip) when node or the WebAssembly build is missing."""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
# Questions taken from each collection: the 9 x 9 ones are quick.
SAMPLE = {'generated_16x16': 4, 'generated_25x25': 1, 'forum_hardest_1905_11plus': 20}
DEFAULT_SAMPLE = 12
FAMILIES = [
    ['/Oj'],
    ['/Oj', '/P', '/R'],
    ['/Oc'],
    ['/Oj', '/Y9', '/E', '/R2'],
]
TEXT_FAMILIES = [[], ['/P'], ['/E', '/Y9'], ['/R']]


def sample(path, count, folder):
    """The first `count` questions of a file of one-line or item-line questions."""
    with open(path, 'rb') as f:
        lines = f.read().split(b'\n')
    picked = []
    questions = 0
    rows = 0
    for line in lines:
        items = line.split()
        if rows == 0:
            if not items or line.startswith(b'#'):
                picked.append(line)
                continue
            if questions == count:
                break
            questions += 1
            if len(items) in (9, 16, 25):
                rows = len(items) - 1
        else:
            if items and not line.startswith(b'#'):
                rows -= 1
        picked.append(line)
    out = os.path.join(folder, os.path.basename(path))
    with open(out, 'wb') as f:
        f.write(b'\n'.join(picked) + b'\n')
    return out


def without_ms(data):
    data = re.sub(rb'"ms":[0-9.eE+-]+', b'"ms":0', data)
    lines = data.split(b'\r\n')
    if lines and lines[0].startswith(b'index,'):
        header = lines[0].split(b',')
        if b'ms' in header:
            at = header.index(b'ms')
            fixed = [lines[0]]
            for line in lines[1:]:
                # The ms column follows the message, which may hold commas
                # inside quotes: count from the end instead.
                fields = line.split(b',')
                if len(fields) >= len(header):
                    fields[len(fields) - (len(header) - at)] = b'0'
                fixed.append(b','.join(fields))
            data = b'\r\n'.join(fixed)
    return data


def run(command):
    env = dict(os.environ, LC_ALL='C', LANG='C')
    p = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                       env=env, timeout=600)
    return p.returncode, without_ms(p.stdout)


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    native, wasm_dir, corpus = sys.argv[1:]
    node = shutil.which('node')
    script = os.path.join(wasm_dir, 'web', 'vok-node.js')
    if not node or not os.path.exists(script):
        print('skipped: node or %s is missing' % script)
        return SKIP
    here = os.path.dirname(os.path.abspath(__file__))
    examples = os.path.join(here, '..', '..', 'examples')
    with tempfile.TemporaryDirectory() as folder:
        files = []
        if os.path.isdir(corpus):
            for name in sorted(os.listdir(corpus)):
                if name.endswith('.txt') and name != 'README.txt':
                    count = SAMPLE.get(name[:-4], DEFAULT_SAMPLE)
                    files.append(sample(os.path.join(corpus, name), count, folder))
        else:
            print('note: no corpus at %s; the bundled examples only' % corpus)
        for name in sorted(os.listdir(examples)):
            if name.endswith('.txt'):
                files.append(os.path.join(examples, name))
        jobs = []
        for path in files:
            families = FAMILIES + (TEXT_FAMILIES if os.path.dirname(path) != folder or 'top95' in path else [])
            for options in families:
                extra = ['/M17'] if 'royle17' in path else []
                jobs.append((path, options, [path, '/T999', '/Np'] + extra + options))

        def both(job):
            return run([native] + job[2]), run([node, script] + job[2])

        differ = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
            for (path, options, _), (a, b) in zip(jobs, pool.map(both, jobs)):
                if a != b:
                    differ += 1
                    print('DIFFER: %s %s (status %d against %d)' % (os.path.basename(path), ' '.join(options),
                                                                    a[0], b[0]))
        print('%d runs, %d identical, %d differ' % (len(jobs), len(jobs) - differ, differ))
        return 1 if differ else 0


if __name__ == '__main__':
    sys.exit(main())
