#!/usr/bin/env python3
"""The extended ladder (/X) against the ordinary run, per collection.

usage: bench_extended.py VOK CORPUS-DIR [RUNS] [collection ...]

For each collection: the questions solved without a trial (the CSV
record's trials is 0) by the ordinary ladder and with /X, and the CPU time
of the whole run (user + system of the child) with and without /X, RUNS
times each (5), alternating, with the median of each and their ratio.
Prints one table row per collection (Markdown).
"""
import csv
import io
import os
import resource
import statistics
import subprocess
import sys

COLLECTIONS = ["norvig_hardest", "magictour_top95", "magictour_top100", "magictour_topn87", "magictour_topn234",
               "magictour_top1465", "forum_hardest_1106", "forum_hardest_1905_11plus", "serg_benchmark",
               "royle17_sample", "generated_16x16", "generated_25x25"]


def run(vok, path, extra):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run([vok, path, "/Oc", "/T999"] + extra, capture_output=True, text=True).stdout
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, out


def without_trial(out):
    rows = list(csv.DictReader(io.StringIO(out)))
    solved = [r for r in rows if r["result"] == "solved"]
    return len(rows), len(solved), sum(1 for r in solved if r["trials"] == "0")


def main():
    vok, corpus = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    names = sys.argv[4:] or COLLECTIONS
    extra = ["/M17"]
    print("| collection | questions | without a trial, ordinary | with /X | CPU ordinary (s) | CPU /X (s) | ratio |")
    print("|---|---|---|---|---|---|---|")
    for name in names:
        path = os.path.join(corpus, name + ".txt")
        plain, ext = [], []
        for _ in range(runs):
            cpu, out_plain = run(vok, path, extra)
            plain.append(cpu)
            cpu, out_ext = run(vok, path, extra + ["/X"])
            ext.append(cpu)
        count, _, free_plain = without_trial(out_plain)
        _, _, free_ext = without_trial(out_ext)
        a, b = statistics.median(plain), statistics.median(ext)
        print("| %s | %d | %d | %d | %.3f | %.3f | %.1fx |" % (name, count, free_plain, free_ext, a, b, b / a if a else 0))


if __name__ == "__main__":
    main()
