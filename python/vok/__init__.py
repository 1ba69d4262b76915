"""vok from Python: the Number Place solver's engine, without the command line.

The functions below run the same engine as the program ``vok`` and give
its records as dicts: the keys and values of each dict are those of the
JSON record that ``vok FILE /Oj`` writes for the same question (with
``steps=True`` those of ``/Oj /P``, with ``redundancy=d`` those of
``/Oj /Rd``), parsed with the json module. Only ``ms``, the wall time of
the question in milliseconds, differs from run to run.

    >>> import vok
    >>> r = vok.solve("53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79")
    >>> r["result"], r["level"], r["solution"][:9]
    ('solved', 'Easy', '534678912')

Questions come as a text (rows of items, or the one-line form of 81, 256
or 625 characters), as a sequence of 81, 256 or 625 integers (row-major,
0 for an empty cell), or as a vok.Question that vok.read made.

- solve(question, ...): one question, one record.
- solve_many(questions, jobs=0, ...): records in input order, solved in
  threads with the interpreter lock released (as /J does).
- read(path_or_text, keep_going=False): the questions of a file or text,
  read by vok's reader (with keep_going, the recovery of /K).
- generate(count, ...): new questions, as /G makes them.
- Error: what the command line reports and ends with (ValueError).
- vok.dask.solve_files(...): question files spread over a Dask cluster.

Errors: a question that the command line would refuse raises vok.Error
with the command line's message and its exit status; the interpreter never
ends. Ctrl-C (KeyboardInterrupt) stops solve_many and generate between
questions.
"""

import json as _json
import os as _os

from . import _vok
from ._vok import Question

__all__ = ["Error", "Question", "solve", "solve_many", "read", "generate", "processors"]


class Error(ValueError):
    """An error of vok: the message the command line prints and its status.

    str(error) and error.message are the message without the command line's
    prefix "# vok:v1.2: "; error.status is the exit status with which the
    command line ends (8 for a bad question, 2 when generate stops short,
    71 when the storage ran out). error.position is, for solve_many, the
    place of the failing question in its input (from 0), else None; for
    generate, error.records holds the records made before it stopped.
    """

    def __init__(self, message, status=8):
        super().__init__(message)
        self.message = message
        self.status = status
        self.position = None
        self.records = None


_vok.set_error_type(Error)

_loads = _json.loads


def solve(question, *, steps=False, redundancy=0, min_givens=18, time_limit=0, keep_going=False):
    """Solves one question and returns its record, a dict.

    question: a text (rows of items or the one-line form; it must hold
        exactly one question), a sequence of 81, 256 or 625 integers, or a
        vok.Question.
    steps: add "steps", the placements in order, each [row, column, number,
        level, tag, reason] (as /P).
    redundancy: 0 for none, or the depth 1 to 15 of the redundancy check
        (as /Rd): adds "redundancy", the listed chains.
    min_givens: least number of givens (as /Mn; 18).
    time_limit: seconds of trial search; 0 takes the command line's
        default of 15 (as /Tl).
    keep_going: a question that cannot be read or set up gives its record
        with result "error" and its message (as /K) instead of raising.

    The record's index and line are those of a vok.Question; a text counts
    as question 1 and its line is that of the text; values have no line
    (None). Raises vok.Error for a question that the command line refuses
    (too few givens, a given out of range or in conflict, a bad row), with
    its message and status 8; TypeError for a question of another type.
    """
    return _loads(_vok.solve(question, steps, redundancy, min_givens, time_limit, keep_going))


def solve_many(questions, jobs=0, *, steps=False, redundancy=0, min_givens=18, time_limit=0, keep_going=False):
    """Solves many questions in threads; returns their records in input order.

    questions: an iterable of questions in any form that solve() takes (a
        vok.read generator among them). A record's index is that of its
        vok.Question, else its place in the input from 1.
    jobs: threads; 0 (the default) takes one per online processor, and more
        than that runs one per processor (as /J). The interpreter lock is
        released while they solve.
    The keyword options are those of solve(). Without keep_going, the first
    question (in input order) that the command line would refuse raises
    vok.Error, whose position tells which one. KeyboardInterrupt stops the
    work between questions.
    """
    return _vok.solve_many(questions, jobs, steps, redundancy, min_givens, time_limit, keep_going)


def _source(path_or_text):
    """(data, is_path) of read()'s argument."""
    if isinstance(path_or_text, _os.PathLike):
        return _os.fsencode(path_or_text), True
    if isinstance(path_or_text, (bytes, bytearray)):
        return bytes(path_or_text), False
    if isinstance(path_or_text, str):
        # One line: a path unless it reads as a question (a one-line form,
        # or a row of items) and names no file.
        if "\n" not in path_or_text and "\r" not in path_or_text:
            words = path_or_text.split()
            question = len(words) > 1 or (words and len(words[0]) in (81, 256, 625))
            if _os.path.exists(path_or_text) or not question:
                return _os.fsencode(path_or_text), True
        return path_or_text.encode("utf-8", "surrogateescape"), False
    raise TypeError("read() takes a path or a text, not %s" % type(path_or_text).__name__)


def _read_range(path_or_text, keep_going, first, count, start=None, mark_every=0):
    """(questions, error, items read, marks) of the items first .. first +
    count - 1 (count < 0: to the end), reading from the mark start (items,
    offset, line) when given, noting a mark about every mark_every items."""
    data, is_path = _source(path_or_text)
    return _vok.read(data, is_path, keep_going, first, count, start, mark_every)


def read(path_or_text, keep_going=False):
    """Yields the questions of a file or text as vok's reader reads them.

    path_or_text: a path (a path-like object, or a str of one line that
        names an existing file or does not read as a question), or the
        text itself (str or bytes; a str of one line when it is a one-line
        question or a row of items and names no file).
    keep_going: as /K: a question that cannot be read is yielded as a
        vok.Question whose error holds the reader's message, and reading
        goes on; solve() with keep_going turns it into its error record.

    Yields vok.Question objects, numbered from 1 in the order of the file.
    Without keep_going a question that cannot be read raises vok.Error
    after the questions before it were yielded, as the command line stops
    there. A file that cannot be opened raises vok.Error ("... Open
    failed"). The whole input is read at the first question.
    """
    questions, error, _, _ = _read_range(path_or_text, keep_going, 1, -1)
    for question in questions:
        if question.error is not None and not keep_going:
            raise Error(question.error, 8)
        yield question
    if error is not None:
        raise Error(*error)


def generate(count, level=0, box=3, symmetry=0, seed=None):
    """Makes count new questions, as `vok /Gcount/level/box/symmetry /Sseed /Oj`.

    level: 0 any, 1 Easy, 2 Medium, 3 Hard, 4 Hard+, 5 Hard++.
    box: the box edge: 3 (9 x 9), 4 (16 x 16) or 5 (25 x 25).
    symmetry: 0 none, 1 rotation 180, 2 rotation 90, 3 mirror left-right,
        4 mirror up-down, 5 both diagonals.
    seed: the run's first seed (0 to 2**64 - 1); None takes one from the
        clock. The same seed and options give the same questions.

    Returns a list of dicts: the /G records (question, solution, level,
    givens, trials, ..., and seed, the question's own seed, which makes it
    again alone with count 1), with seed an int where the JSON record has
    a string. When no question is found in the attempts that the command
    line allows, raises vok.Error with its message and status 2; its
    records hold the questions made. KeyboardInterrupt stops between
    attempts.
    """
    records, stopped = _vok.generate(count, level, box, symmetry, seed)
    made = _loads(records)
    for record in made:
        record["seed"] = int(record["seed"])
    if stopped is not None:
        error = Error(*stopped)
        error.records = made
        raise error
    return made


def processors():
    """The threads that jobs=0 takes: one per online processor (at most 64)."""
    return _vok.processors()
