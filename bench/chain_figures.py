#!/usr/bin/env python3
"""Figures of the trial steps' chains per collection of the shared corpus.

usage: chain_figures.py VOK [--corpus DIR] [--slice N]

Runs `VOK FILE /Oj /P /T999` on every collection (the first N questions of
forum_hardest_1905_11plus and serg_benchmark, 2000 by default; royle17 with
/M17) and prints per collection: the questions solved, those solved without
a trial step, the trial steps, the chains (one per rejected candidate), the
median and the longest chain in links (its deductions, nested chains'
included, after the trimming) and how many chains were cut somewhere.
"""
import argparse
import json
import os
import statistics
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SETS = ['norvig_hardest', 'magictour_top95', 'magictour_top100', 'magictour_topn87', 'magictour_topn234',
        'magictour_top1465', 'forum_hardest_1106', 'forum_hardest_1905_11plus', 'serg_benchmark',
        'royle17_sample', 'false_success', 'generated_16x16', 'generated_25x25']
SLICED = ('forum_hardest_1905_11plus', 'serg_benchmark')


def links(chain):
    """The deductions of a chain and of the chains nested in it, and whether any was cut."""
    end = chain['end']
    count = len(chain['links'])
    cut = end['kind'] == 'cut'
    for nested in end.get('chains', []):
        n, c = links(nested)
        count += n
        cut = cut or c
    return count, cut


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('vok')
    parser.add_argument('--corpus', default=os.path.join(HERE, '..', '..', 'shared', 'corpus'))
    parser.add_argument('--slice', type=int, default=2000)
    opts = parser.parse_args()
    print('%-26s %7s %9s %6s %7s %6s %6s %5s' % ('collection', 'solved', 'no trial', 'trials', 'chains',
                                                 'median', 'max', 'cut'))
    for name in SETS:
        path = os.path.join(opts.corpus, name + '.txt')
        source = path
        if name in SLICED:
            with open(path) as f:
                lines = [l for l in f if l.strip() and not l.startswith('#')][:opts.slice]
            tmp = tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False)
            tmp.writelines(lines)
            tmp.close()
            source = tmp.name
        extra = ['/M17'] if name.startswith('royle17') else []
        run = subprocess.run([opts.vok, source, '/Oj', '/P', '/T999'] + extra, capture_output=True, text=True)
        if source != path:
            os.unlink(source)
        solved = untried = trial_steps = cut = 0
        sizes = []
        for line in run.stdout.splitlines():
            if not line.startswith('{'):
                continue
            rec = json.loads(line)
            if rec['result'] != 'solved':
                continue
            solved += 1
            tried = [s for s in rec.get('steps', []) if str(s[4]).startswith('m9:')]
            if not tried:
                untried += 1
            trial_steps += len(tried)
            for step in tried:
                for chain in step[9] if len(step) > 9 else []:
                    n, c = links(chain)
                    sizes.append(n)
                    cut += c
        label = name + ('[%d]' % opts.slice if name in SLICED else '')
        median = statistics.median(sizes) if sizes else 0
        print('%-26s %7d %9d %6d %7d %6g %6d %5d' % (label, solved, untried, trial_steps, len(sizes), median,
                                                     max(sizes) if sizes else 0, cut))


if __name__ == '__main__':
    main()
