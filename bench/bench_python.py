#!/usr/bin/python3
"""The Python module vok against the command line, measured in the same run.

Three measures, each a ratio of wall times taken side by side (the two
alternate within each repeat; the median of the repeats is shown):

  many   vok.solve_many(vok.read(FILE), jobs=2) against `vok FILE /Oj /J2`
         on forum_hardest_1905_11plus (48,766 questions); the records are
         also checked to be equal (but for ms).
  loop   a loop of vok.solve(text) over a mixed set of 1,000 questions
         against `vok SET /Oj` on the same set: 900 drawn at random (fixed
         seed) from the collections that need no lowered minimum of givens
         (easy to hardest, 9 x 9 to 25 x 25; up to 90 of each, the rest
         from all of them) and 100 made by vok.generate (seed 2026), one
         question a line in the one-line form.
  dask   vok.dask.solve_files(FILE) on a LocalCluster of 2 worker processes
         against one of 1 worker (one thread each): questions per second
         of each and the ratio, once with every record gathered into this
         process (.compute()) and once with the records left on the
         workers, which send back only the count of each result; the
         clusters' start is not timed. Beside them, what the machine gives
         two processes at the moment: `vok FILE /Oj` against two runs of it
         at once on the halves of FILE.

The module's times run from the call to the records in hand (the dicts);
the command line's from its start to its end, with standard output to a
pipe that is read whole. Run it with Debian's python3 and the module on
PYTHONPATH:

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_python.py build/vok
    ... --only loop --repeats 5      # one measure
    ... --limit 10000                # the first 10,000 questions of FILE

The load average is printed before and after: other work on the machine
changes what threads and workers can gain.
"""
import argparse
import json
import os
import random
import resource
import statistics
import subprocess
import sys
import tempfile
import time

import vok

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.normpath(os.path.join(HERE, "..", "..", "shared", "corpus"))


def load_average():
    return " ".join("%.2f" % x for x in os.getloadavg())


def cpu(who):
    r = resource.getrusage(who)
    return r.ru_utime + r.ru_stime


def cli(binary, path, *options):
    """(wall seconds, CPU seconds, output) of one run of the command line."""
    before = cpu(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    r = subprocess.run([binary, path, *options, "/Oj"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                       stdin=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start, cpu(resource.RUSAGE_CHILDREN) - before, r.stdout


def module(call):
    """(wall seconds, CPU seconds of this process, result) of one call."""
    before = cpu(resource.RUSAGE_SELF)
    start = time.perf_counter()
    result = call()
    return time.perf_counter() - start, cpu(resource.RUSAGE_SELF) - before, result


def without_ms(records):
    return [{k: v for k, v in r.items() if k != "ms"} for r in records]


def first_questions(path, limit, folder):
    if not limit:
        return path
    out = os.path.join(folder, "first.txt")
    with open(path, "rb") as f, open(out, "wb") as o:
        o.writelines(f.read().splitlines(keepends=True)[:limit])
    return out


def measure_many(binary, path, repeats):
    cli_runs, module_runs = [], []
    for _ in range(repeats):
        seconds, used, out = cli(binary, path, "/J2")
        cli_runs.append((seconds, used))
        seconds, used, records = module(lambda: vok.solve_many(vok.read(path), jobs=2))
        module_runs.append((seconds, used))
    expected = [json.loads(line) for line in out.decode().splitlines()]
    same = without_ms(records) == without_ms(expected)
    (c, cc), (m, mc) = medians(cli_runs), medians(module_runs)
    paired = statistics.median(b[0] / a[0] for a, b in zip(cli_runs, module_runs))
    print("many  %d questions: vok /Oj /J2 %.2f s (CPU %.2f s), solve_many(jobs=2) %.2f s (CPU %.2f s), "
          "ratio %.3f (goal 1.15; median of the pairs' ratios %.3f), CPU ratio %.3f%s"
          % (len(records), c, cc, m, mc, m / c, paired, mc / cc, "" if same else "  RECORDS DIFFER"))
    return same


def medians(runs):
    return statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs)


def mixed_set(folder, count=1000, generated=100, each=90):
    # Up to `each` questions of every collection (all of the small ones),
    # the rest drawn from all of them together.
    rng = random.Random(11)
    texts, rest = [], []
    for name in sorted(os.listdir(CORPUS)):
        if name.endswith(".txt") and not name.startswith("royle17"):
            questions = [str(q) for q in vok.read(os.path.join(CORPUS, name))]
            rng.shuffle(questions)
            texts += questions[:each]
            rest += questions[each:]
    texts += rng.sample(rest, count - generated - len(texts))
    texts += [r["question"] for r in vok.generate(generated, seed=2026)]
    random.Random(12).shuffle(texts)
    path = os.path.join(folder, "mixed.txt")
    with open(path, "w") as f:
        f.write("\n".join(texts) + "\n")
    return path, texts


def measure_loop(binary, folder, repeats):
    path, texts = mixed_set(folder)
    cli_runs, loop_runs = [], []
    for _ in range(repeats):
        seconds, used, out = cli(binary, path)
        cli_runs.append((seconds, used))
        seconds, used, records = module(lambda: [vok.solve(text) for text in texts])
        loop_runs.append((seconds, used))
    expected = [json.loads(line) for line in out.decode().splitlines()]
    keys = ("result", "level", "solution", "trials", "question")
    same = [[r[k] for k in keys] for r in records] == [[r[k] for k in keys] for r in expected]
    (c, cc), (m, mc) = medians(cli_runs), medians(loop_runs)
    sizes = {}
    for r in records:
        sizes[r["size"]] = sizes.get(r["size"], 0) + 1
    print("loop  %d questions (%s): vok /Oj %.3f s (CPU %.3f s), solve() loop %.3f s (CPU %.3f s), ratio %.3f "
          "(goal 1.5), CPU ratio %.3f%s" % (len(texts), ", ".join("%d of %dx%d" % (n, s, s) for s, n in
                                                                 sorted(sizes.items())), c, cc, m, mc, m / c,
                                            mc / cc, "" if same else "  RECORDS DIFFER"))
    return same


def measure_dask(binary, path, folder, repeats):
    from dask.distributed import Client, LocalCluster
    import vok.dask

    # Two runs: every record gathered into this process, and the records
    # kept on the workers, which send back the count of each result.
    runs = {"gathered": lambda client: len(vok.dask.solve_files(path, client).compute()),
            "counted": lambda client: sum(vok.dask.solve_files(path, client).pluck("result").frequencies()
                                          .compute()[0][1:])}
    times = {}
    count = 0
    for workers in (1, 2):
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None,
                          silence_logs=40) as cluster, Client(cluster) as client:
            for name, run in runs.items():
                seconds = []
                for _ in range(repeats):
                    start = time.perf_counter()
                    run(client)
                    seconds.append(time.perf_counter() - start)
                times[name, workers] = statistics.median(seconds)
            count = len(vok.dask.solve_files(path, client).pluck("index").compute())
    # What the machine gives two processes at the moment: the command line
    # on the whole file against two of it at once, each on one half.
    with open(path, "rb") as f:
        lines = f.read().splitlines(keepends=True)
    halves = [os.path.join(folder, "half%d.txt" % k) for k in (0, 1)]
    for k, half in enumerate(halves):
        with open(half, "wb") as f:
            f.writelines(lines[k * len(lines) // 2:(k + 1) * len(lines) // 2])
    whole, both = [], []
    for _ in range(repeats):
        whole.append(cli(binary, path)[0])
        start = time.perf_counter()
        procs = [subprocess.Popen([binary, half, "/Oj"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  stdin=subprocess.DEVNULL) for half in halves]
        for proc in procs:
            proc.wait()
        both.append(time.perf_counter() - start)
    print("dask  the machine: vok /Oj on the whole %.2f s, two at once on its halves %.2f s, ratio %.2f" % (
        statistics.median(whole), statistics.median(both), statistics.median(whole) / statistics.median(both)))
    for name in runs:
        one, two = count / times[name, 1], count / times[name, 2]
        print("dask  %d questions, records %s: 1 worker %.2f s (%.0f a second), 2 workers %.2f s (%.0f a second), "
              "ratio %.2f (goal 1.6)" % (count, name, times[name, 1], one, times[name, 2], two, two / one))
    return True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vok")
    ap.add_argument("--file", default=os.path.join(CORPUS, "forum_hardest_1905_11plus.txt"))
    ap.add_argument("--limit", type=int, default=0)
    ap.add_argument("--repeats", type=int, default=3)
    ap.add_argument("--only", action="append", default=[])
    opts = ap.parse_args()
    print("%d processors online; load average %s" % (os.cpu_count(), load_average()))
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        path = first_questions(opts.file, opts.limit, folder)
        if not opts.only or "loop" in opts.only:
            ok &= measure_loop(opts.vok, folder, opts.repeats)
        if not opts.only or "many" in opts.only:
            ok &= measure_many(opts.vok, path, opts.repeats)
        if not opts.only or "dask" in opts.only:
            ok &= measure_dask(opts.vok, path, folder, opts.repeats)
    print("load average %s" % load_average())
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
