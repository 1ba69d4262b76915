"""Question files spread over a Dask cluster.

solve_files() cuts each question file into partitions of questions and
solves each partition in a task of its own. A first task per file reads it
with vok's reader and notes where partitions can start (after a question
read whole, about every partition_size questions: the byte offset, the
line and the count of questions before); each partition's task reads its
part from there with the same reader (so the records' index and line are
those of the file, as the command line reads it) and solves its
questions. The result is a dask.bag of records, each the dict that
vok.solve gives, equal to the records of `vok FILE /Oj` (the same options)
but for "ms". The files are read where the tasks run: on a cluster of
several machines they must be at the same path on every worker (a shared
file system).

On one machine:

    from dask.distributed import Client, LocalCluster
    import vok.dask
    with LocalCluster(n_workers=2, threads_per_worker=1) as cluster, Client(cluster) as client:
        records = vok.dask.solve_files("collections/*.txt", client).compute()

On several machines, start a scheduler on one (`dask scheduler`) and a
worker on each (`dask worker tcp://SCHEDULER:8786 --nthreads 1 --nworkers
auto`), each with the package vok installed, then connect with
Client("tcp://SCHEDULER:8786") and run the same code.
"""

import glob as _glob
import os as _os

import dask as _dask
import dask.bag as _bag

from . import Error, _read_range, solve_many

__all__ = ["solve_files", "question_count"]

# Reads everything, keeps no question: the item count.
_NOTHING = 2**62


def _paths(paths_or_glob):
    if isinstance(paths_or_glob, (str, bytes, _os.PathLike)):
        paths_or_glob = [paths_or_glob]
    paths = []
    for item in paths_or_glob:
        item = _os.fspath(item)
        if isinstance(item, bytes):
            item = _os.fsdecode(item)
        if _glob.has_magic(item):
            matches = sorted(_glob.glob(item))
            if not matches:
                raise Error("%s Open failed" % item, 8)
            paths.extend(matches)
        else:
            paths.append(item)
    return paths


def question_count(path, keep_going=False):
    """The questions of a file as the reader counts them (with keep_going,
    those that cannot be read among them; without, up to and including the
    first of them)."""
    return _plan(_os.fspath(path), keep_going, 0)[0]


def _plan(path, keep_going, every):
    """The item count of a file and the places to start its partitions: a
    mark (items before, byte offset, line) after a whole question about
    every `every` items, where the reader can start again as if it had read
    all before."""
    _, error, count, marks = _read_range(path, keep_going, _NOTHING, -1, None, every)
    if error is not None:
        raise Error(*error)
    return count, marks


def _solve_partition(path, start, count, options):
    first = start[0] + 1 if start else 1
    questions, error, _, _ = _read_range(path, options["keep_going"], first, count, start)
    if error is not None:
        raise Error(*error)
    return solve_many(questions, jobs=1, **options)


def solve_files(paths_or_glob, client=None, *, partition_size=2000, keep_going=False, steps=False,
                redundancy=0, min_givens=18, time_limit=0):
    """Solves the question files on a Dask cluster; returns a dask.bag of records.

    paths_or_glob: a path, a glob pattern ("data/*.txt"), or a list of them;
        the files are taken in the order given (a pattern's matches sorted).
    client: a dask.distributed Client; None uses Dask's current scheduler
        (the Client made last, if any). The files are planned at once, in
        one task per file; the solving runs when the bag is computed.
    partition_size: questions per partition (task), about: a partition
        starts after a question that was read whole.
    keep_going, steps, redundancy, min_givens, time_limit: as for
        vok.solve (keep_going also as /K for the reading).

    Computing the bag gives the records of all files, file after file, in
    the order of each file. Without keep_going a question that the command
    line refuses makes the computation raise vok.Error; the partitions are
    solved at the same time, so with several such questions it is the
    error of whichever partition fails first, where the command line stops
    at the first of them (keep_going gives each as its error record).
    """
    if partition_size < 1:
        raise ValueError("partition_size is 1 or more")
    paths = _paths(paths_or_glob)
    options = dict(keep_going=keep_going, steps=steps, redundancy=redundancy, min_givens=min_givens,
                   time_limit=time_limit)
    planning = [_dask.delayed(_plan, pure=True)(path, keep_going, partition_size) for path in paths]
    if client is not None:
        plans = client.gather(client.compute(planning))
    else:
        plans = _dask.compute(*planning)
    parts = []
    for path, (count, marks) in zip(paths, plans):
        # Each partition reads from its mark on: the file is read once over.
        starts = [None] + [tuple(mark) for mark in marks if mark[0] < count]
        for k, start in enumerate(starts):
            before = start[0] if start else 0
            after = starts[k + 1][0] if k + 1 < len(starts) else count
            if after > before:
                parts.append(_dask.delayed(_solve_partition, pure=True)(path, start, after - before, options))
    if not parts:
        return _bag.from_sequence([], npartitions=1)
    return _bag.from_delayed(parts)
