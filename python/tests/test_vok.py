"""The module vok against the command line: the records of solve() and
solve_many() equal those of `vok FILE /Oj` (but for ms), errors carry the
command line's message and status, generate() repeats itself by seed."""
import concurrent.futures
import json
import os
import pickle
import signal
import subprocess
import sys
import threading
import time

import pytest

import vok
from conftest import corpus_folder, run_cli, sample_lines, without_ms

EXAMPLE = "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79"
ANSWER = "534678912672195348198342567859761423426853791713924856961537284287419635345286179"


def collections(folder):
    return sorted(name[:-4] for name in os.listdir(folder) if name.endswith(".txt"))


def sample_file(corpus, name, tmp_path):
    """A sample of a collection as a file: one-line files cut to their first
    20 questions and every n-th after them (about 60 in all); item-line
    files whole."""
    path = os.path.join(corpus, name + ".txt")
    with open(path, "rb") as f:
        lines = f.read().splitlines(keepends=True)
    if any(len(line.split()) > 1 for line in lines[:40] if not line.startswith(b"#")):
        return path
    out = tmp_path / (name + ".sample.txt")
    out.write_bytes(b"".join(sample_lines(path, 20, max(1, len(lines) // 40))))
    return str(out)


def min_givens_of(name):
    return 17 if name.startswith("royle17") else 18


# ---- Records equal the command line's


# Every collection of the shared corpus.
COLLECTIONS = collections(corpus_folder()) if os.path.isdir(corpus_folder()) else []


@pytest.mark.parametrize("name", COLLECTIONS)
def test_records_equal_the_command_line(corpus, tmp_path, name):
    path = sample_file(corpus, name, tmp_path)
    least = min_givens_of(name)
    expected, err, status = run_cli(path, "/M%d" % least)
    assert status == 0, err
    got = [vok.solve(q, min_givens=least) for q in vok.read(path)]
    assert without_ms(got) == without_ms(expected)
    assert all(isinstance(r["ms"], float) and r["ms"] >= 0 for r in got)
    # The one-line form of each question solves to the same record, line
    # and index aside (a text alone is question 1 of its own text).
    for q, r in zip(vok.read(path), expected[:5]):
        again = vok.solve(str(q), min_givens=least)
        for key in ("index", "line", "ms"):
            again.pop(key)
            r = {k: v for k, v in r.items() if k != key}
        assert again == r


# Options and the command line's letters for them, on a few questions each.
FAMILIES = [
    (dict(steps=True), ["/P"]),
    (dict(redundancy=1), ["/R1"]),
    (dict(redundancy=2), ["/R2"]),
    (dict(steps=True, redundancy=1), ["/P", "/R"]),
    (dict(time_limit=30), ["/T30"]),
    (dict(min_givens=24), ["/M24"]),
]


@pytest.mark.parametrize("options,letters", FAMILIES)
def test_options_equal_the_command_line(corpus, tmp_path, options, letters):
    count = 3 if options.get("redundancy", 0) > 1 else 8
    lines = sample_lines(os.path.join(corpus, "magictour_top95.txt"), count, 10**9)
    path = tmp_path / "q.txt"
    path.write_bytes(b"".join(lines))
    expected, err, status = run_cli(str(path), "/K", *letters)
    assert status == 0, err
    got = vok.solve_many(vok.read(path, keep_going=True), keep_going=True, **options)
    assert without_ms(got) == without_ms(expected)
    if options.get("steps"):
        assert all(len(r["steps"]) == 81 - r["givens"] for r in got if r["result"] == "solved")


def test_item_lines_of_every_size(corpus):
    # Rows of 16 and 25 items (the generated collections) and a text of rows.
    for name in ("generated_16x16", "generated_25x25"):
        path = os.path.join(corpus, name + ".txt")
        expected, err, status = run_cli(path)
        assert status == 0, err
        questions = list(vok.read(path))
        assert {q.size for q in questions} == {int(name[-2:])}
        assert without_ms(vok.solve_many(questions, jobs=2)) == without_ms(expected)
        with open(path) as f:
            text = f.read()
        assert [str(q) for q in vok.read(text)] == [r["question"] for r in expected]


# ---- /K: questions that cannot be read or set up

DAMAGED = """# a good question, then damaged ones
53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79
5 3 _ _ 7 _ _ _ _
6 _ _ 1 9 5 _ _ _
_ 9 8 _ _ _ _ 6
.......218..4.......9......6..57..4.3.....8......2.....7.9..4...21...............
535.7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79
1 2 3 4 5
5 3 _ _ 7 _ _ _ _
6 _ _ 1 9 5 _ _ _
_ 9 8 _ _ _ _ 6 10
8 _ _ _ 6 _ _ _ 3
4 _ _ 8 _ 3 _ _ 1
7 _ _ _ 2 _ _ _ 6
_ 6 _ _ _ _ 2 8 _
_ _ _ 4 1 9 _ _ 5
_ _ _ _ 8 _ _ 7 9
....7..2.8.......6.1.2.5...9.54....8.........3....85.1...3.2.8.4.......9.7..6....
5 3 _ _ 7 _ _ _ _
6 _ _ 1 9 5 _ _ _
"""


def test_keep_going_equals_k(tmp_path):
    path = tmp_path / "damaged.txt"
    path.write_text(DAMAGED)
    expected, err, status = run_cli(str(path), "/K")
    assert status == 0, err
    # By hand: a good one, a short row, too few givens, a repeated given, a
    # row of five items, a given of 10, a good one, a file that ends early.
    assert [r["result"] for r in expected] == ["solved", "error", "error", "error", "error", "error",
                                               "solved", "error"]
    questions = list(vok.read(path, keep_going=True))
    assert [q.error is not None for q in questions] == [False, True, False, False, True, False, False, True]
    assert without_ms([vok.solve(q, keep_going=True) for q in questions]) == without_ms(expected)
    assert without_ms(vok.solve_many(questions, jobs=2, keep_going=True)) == without_ms(expected)


def test_without_keep_going_reading_stops_at_the_first_bad_question(tmp_path):
    path = tmp_path / "damaged.txt"
    path.write_text(DAMAGED)
    _, err, status = run_cli(str(path))
    reader = vok.read(path)
    first = next(reader)
    assert str(first) == EXAMPLE and first.index == 1 and first.line == 2
    with pytest.raises(vok.Error) as caught:
        next(reader)
    assert caught.value.message == "data cnt err(prev line is 9)\n_ 9 8 _ _ _ _ 6"
    assert err.endswith("# vok:v1.2: " + caught.value.message + "\n")
    assert caught.value.status == status == 8


# ---- Errors: the command line's message and status

ROYLE17 = ".......218..4.......9......6..57..4.3.....8......2.....7.9..4...21..............."
ROWS = "\n".join(" ".join(EXAMPLE[r * 9:r * 9 + 9]) for r in range(9)) + "\n"

# (what is wrong, the question's text, the message written out)
BAD_TEXTS = [
    ("too few givens", ROYLE17 + "\n", "Specify minimum 18 init data"),
    ("a given repeated in its row", "535" + EXAMPLE[3:] + "\n", "Initial data error(rc=4)"),
    ("a given out of range", ROWS.replace("5", "10", 1), "Initial data error(rc=4)"),
    ("a short row", ROWS.replace("6 . . 1", "6 . 1", 1), "data cnt err(prev line is 9)\n6 . 1 9 5 . . ."),
    ("a first row of ten items", "1 2 3 4 5 6 7 8 9 1\n", "Maxtrix size err,9 or 16 or 25 number per line is OK\n"
     "1 2 3 4 5 6 7 8 9 1"),
    ("a file that ends inside a question", "".join(ROWS.splitlines(keepends=True)[:7]),
     "required just 9 line for each probrem data"),
]


@pytest.mark.parametrize("what,text,message", BAD_TEXTS, ids=[t[0] for t in BAD_TEXTS])
def test_bad_question_raises_the_command_lines_error(tmp_path, what, text, message):
    path = tmp_path / "bad.txt"
    path.write_text(text)
    records, err, status = run_cli(str(path))
    assert records == [] and status == 8
    assert err == "# vok:v1.2: " + message + "\n"
    with pytest.raises(vok.Error) as caught:
        vok.solve(text)
    assert (caught.value.message, caught.value.status, str(caught.value)) == (message, 8, message)
    assert isinstance(caught.value, ValueError)
    with pytest.raises(vok.Error) as caught:
        vok.solve_many([EXAMPLE, text, EXAMPLE])
    assert (caught.value.message, caught.value.position) == (message, 1)
    # With keep_going it is the record that /K writes.
    expected, _, _ = run_cli(str(path), "/K")
    assert without_ms([vok.solve(text, keep_going=True)]) == without_ms(expected)


def test_values_go_the_command_lines_way():
    values = [int(c) if c != "." else 0 for c in EXAMPLE]
    record = vok.solve(values)
    assert record["solution"] == ANSWER and record["index"] == 1 and record["line"] is None
    assert without_ms([vok.solve(tuple(values))]) == without_ms([record])
    bad = list(values)
    bad[2] = 10
    with pytest.raises(vok.Error, match=r"^Initial data error\(rc=4\)$"):
        vok.solve(bad)
    bad[2] = -1
    with pytest.raises(vok.Error, match=r"^Initial data error\(rc=4\)$"):
        vok.solve(bad)
    bad[2] = 2**80  # saturates, as an item of the reader does
    with pytest.raises(vok.Error, match=r"^Initial data error\(rc=4\)$"):
        vok.solve(bad)
    assert vok.solve(bad, keep_going=True)["question"][2] == "?"


BAD_CALLS = [
    ("values of another length", lambda: vok.solve([0] * 80), vok.Error,
     "a question given as values has 81, 256 or 625 of them, not 80"),
    ("an empty text", lambda: vok.solve("\n# nothing\n"), vok.Error, "the text holds no question"),
    ("two questions in one text", lambda: vok.solve(EXAMPLE + "\n" + EXAMPLE + "\n"), vok.Error,
     "the text holds more than one question: read it with vok.read"),
    ("a number", lambda: vok.solve(3.5), TypeError, None),
    ("values that are not integers", lambda: vok.solve([0.5] * 81), TypeError, None),
    ("a redundancy depth of 16", lambda: vok.solve(EXAMPLE, redundancy=16), vok.Error, None),
    ("a negative time limit", lambda: vok.solve(EXAMPLE, time_limit=-1), vok.Error, None),
    ("a negative least number of givens", lambda: vok.solve(EXAMPLE, min_givens=-1), vok.Error, None),
    ("negative jobs", lambda: vok.solve_many([EXAMPLE], jobs=-1), vok.Error, None),
    ("a missing file", lambda: list(vok.read("/nonexistent/q.txt")), vok.Error, "/nonexistent/q.txt Open failed"),
    ("a folder", lambda: list(vok.read(os.path.dirname(__file__) + os.sep)), vok.Error,
     os.path.dirname(__file__) + os.sep + " Open failed"),
    ("read of a number", lambda: list(vok.read(3)), TypeError, None),
    ("level 6", lambda: vok.generate(1, level=6), vok.Error, None),
    ("boxes of 6", lambda: vok.generate(1, box=6), vok.Error, None),
    ("symmetry 6", lambda: vok.generate(1, symmetry=6), vok.Error, None),
    ("a negative seed", lambda: vok.generate(1, seed=-1), vok.Error, None),
    ("a seed past 64 bits", lambda: vok.generate(1, seed=2**64), vok.Error, None),
]


@pytest.mark.parametrize("what,call,kind,message", BAD_CALLS, ids=[c[0] for c in BAD_CALLS])
def test_bad_calls(what, call, kind, message):
    with pytest.raises(kind) as caught:
        call()
    if message is not None:
        assert str(caught.value) == message
    if kind is vok.Error:
        assert caught.value.status == 8


def test_open_failed_is_the_command_lines(tmp_path):
    missing = str(tmp_path / "missing.txt")
    _, err, status = run_cli(missing)
    with pytest.raises(vok.Error) as caught:
        list(vok.read(missing))
    assert err == "# vok:v1.2: " + caught.value.message + "\n" and status == caught.value.status


# ---- solve_many: the same records as solve, in order


def test_solve_many_equals_solve_in_order(corpus):
    questions = []
    for name, every in (("forum_hardest_1106", 5), ("serg_benchmark", 200), ("generated_16x16", 1),
                        ("magictour_top1465", 40)):
        questions += list(vok.read(os.path.join(corpus, name + ".txt")))[::every]
    one_by_one = without_ms([vok.solve(q) for q in questions])
    for jobs in (0, 1, 2, 3):
        assert without_ms(vok.solve_many(questions, jobs=jobs)) == one_by_one
    # Texts and values in a list are numbered by their place.
    texts = [str(q) for q in questions if q.size == 9][:20]
    records = vok.solve_many(texts, jobs=2)
    assert [r["index"] for r in records] == list(range(1, 21))
    assert [r["question"] for r in records] == texts
    values = [q.values for q in questions[:10]]
    assert [r["question"] for r in vok.solve_many(values)] == [str(q) for q in questions[:10]]
    assert vok.solve_many([]) == []


def test_solves_in_python_threads_at_once(corpus):
    questions = list(vok.read(os.path.join(corpus, "forum_hardest_1106.txt")))[:120]
    alone = without_ms([vok.solve(q, steps=True) for q in questions])
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        together = without_ms(pool.map(lambda q: vok.solve(q, steps=True), questions))
        batches = list(pool.map(lambda part: vok.solve_many(part, jobs=2), [questions[:60], questions[60:]]))
    assert together == alone
    assert [r["question"] for r in batches[0] + batches[1]] == [r["question"] for r in alone]


@pytest.mark.parametrize("jobs", [1, 2])
def test_keyboard_interrupt_stops_solve_many(corpus, jobs):
    # Four times the 48,766 hard questions: more than 12 seconds of work on
    # two fast processors (twice that on one), so the signal comes long
    # before the end.
    questions = list(vok.read(os.path.join(corpus, "forum_hardest_1905_11plus.txt"))) * 4
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    start = time.monotonic()
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        vok.solve_many(questions, jobs=jobs)
    # The stop comes with the questions in hand.
    assert time.monotonic() - start < 10
    timer.join()
    assert vok.solve(EXAMPLE)["solution"] == ANSWER


# ---- The question objects


def test_question_objects(corpus):
    path = os.path.join(corpus, "generated_16x16.txt")
    questions = list(vok.read(path))
    q = questions[1]
    assert (q.index, q.size, q.box, q.error) == (2, 16, 4, None)
    assert len(q.values) == 256 and q.line > 1
    assert pickle.loads(pickle.dumps(q)) == q
    assert vok.solve(pickle.loads(pickle.dumps(q)))["question"] == str(q)
    with open(path) as f:
        assert f.read().splitlines()[q.line - 1].split()[:3] == [str(v) if v else "_" for v in q.values[:3]]


# ---- generate()


def generated_by_cli(binary, *options):
    r = subprocess.run([binary, *options, "/Oj"], capture_output=True, check=True)
    return [json.loads(line) for line in r.stdout.decode().splitlines()]


def test_generate_repeats_by_seed(vok_binary):
    made = vok.generate(3, seed=12345)
    assert without_ms(vok.generate(3, seed=12345)) == without_ms(made)
    cli = generated_by_cli(vok_binary, "/G3", "/S12345")
    for record in cli:
        record["seed"] = int(record["seed"])
    assert without_ms(made) == without_ms(cli)
    for record in made:
        # The question's own seed makes it again alone, and the ordinary
        # solve gives it the level and answer the generator recorded.
        assert vok.generate(1, seed=record["seed"])[0]["question"] == record["question"]
        solved = vok.solve(record["question"])
        assert (solved["result"], solved["level"], solved["solution"]) == ("solved", record["level"],
                                                                         record["solution"])


@pytest.mark.parametrize("level,box,symmetry,seed", [(3, 3, 1, 11), (0, 4, 0, 5)])
def test_generate_as_g_asks(vok_binary, level, box, symmetry, seed):
    cli = generated_by_cli(vok_binary, "/G2/%d/%d/%d" % (level, box, symmetry), "/S%d" % seed)
    made = vok.generate(2, level=level, box=box, symmetry=symmetry, seed=seed)
    assert [str(r["seed"]) for r in made] == [r["seed"] for r in cli]
    assert [r["question"] for r in made] == [r["question"] for r in cli]
    side = box * box
    for record in made:
        assert record["size"] == side and len(record["question"]) == side ** 2
        if level:
            assert record["level"] == "Hard"
        if symmetry == 1:
            q = record["question"]
            assert all((q[i] == ".") == (q[-1 - i] == ".") for i in range(len(q)))


def test_documentation():
    import pydoc
    text = pydoc.render_doc(vok, renderer=pydoc.plaintext)
    for name in ("solve", "solve_many", "read", "generate", "Error", "Question"):
        assert name in text
        assert getattr(vok, name).__doc__
    assert EXAMPLE in vok.__doc__


def test_import_leaves_the_interpreters_locale():
    # The module learns the language from the environment's locale; the
    # interpreter's character type locale is the same after the import.
    code = ("import locale; before = locale.setlocale(locale.LC_CTYPE); import vok; "
            "print(before == locale.setlocale(locale.LC_CTYPE) != 'C')")
    r = subprocess.run([sys.executable, "-c", code], capture_output=True,
                       env=dict(os.environ, LC_ALL="C.UTF-8"))
    assert r.stdout == b"True\n", r.stderr
