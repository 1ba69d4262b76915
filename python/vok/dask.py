"""Question files spread over a Dask cluster.

solve_files() cuts each question file into partitions of questions (by
their numbers in the file) and solves each partition in a task of its own:
the task reads its file with vok's reader (as the command line reads it,
so the records' index and line are those of the file) and solves its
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

# Reads everything from the first item on, keeps nothing: the item count.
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
    _, error, count = _read_range(_os.fspath(path), keep_going, _NOTHING, -1)
    if error is not None:
        raise Error(*error)
    return count


def _solve_partition(path, first, count, options):
    questions, error, _ = _read_range(path, options["keep_going"], first, count)
    if error is not None:
        raise Error(*error)
    return solve_many(questions, jobs=1, **options)


def solve_files(paths_or_glob, client=None, *, partition_size=1000, keep_going=False, steps=False,
                redundancy=0, min_givens=18, time_limit=0):
    """Solves the question files on a Dask cluster; returns a dask.bag of records.

    paths_or_glob: a path, a glob pattern ("data/*.txt"), or a list of them;
        the files are taken in the order given (a pattern's matches sorted).
    client: a dask.distributed Client; None uses Dask's current scheduler
        (the Client made last, if any). The questions are counted at once,
        in one task per file; the solving runs when the bag is computed.
    partition_size: questions per partition (task).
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
    counting = [_dask.delayed(question_count, pure=True)(path, keep_going) for path in paths]
    if client is not None:
        counts = client.gather(client.compute(counting))
    else:
        counts = _dask.compute(*counting)
    parts = []
    for path, count in zip(paths, counts):
        for first in range(1, count + 1, partition_size):
            size = min(partition_size, count + 1 - first)
            parts.append(_dask.delayed(_solve_partition, pure=True)(path, first, size, options))
    if not parts:
        return _bag.from_sequence([], npartitions=1)
    return _bag.from_delayed(parts)
