"""vok.dask on a LocalCluster of two worker processes: the records of the
question files equal those of the command line on the same files."""
import os

import pytest
from dask.distributed import Client, LocalCluster

import vok
import vok.dask
from conftest import run_cli, without_ms


@pytest.fixture(scope="module")
def client():
    # No dashboard: several test runs may share the machine.
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                      silence_logs=40) as cluster, Client(cluster) as client:
        yield client


def test_local_cluster_gives_the_command_lines_records(client, corpus):
    # The whole of forum_hardest_1905_11plus: 48,766 hard questions.
    path = os.path.join(corpus, "forum_hardest_1905_11plus.txt")
    expected, err, status = run_cli(path, "/J2")
    assert status == 0, err
    bag = vok.dask.solve_files(path, client, partition_size=2000)
    assert bag.npartitions == 25
    got = bag.compute()
    assert len(got) == len(expected) == 48766
    assert without_ms(got) == without_ms(expected)
    # Against the collection's truth: one solution each, and the answers of
    # the solved ones are the known ones.
    with open(os.path.join(corpus, "forum_hardest_1905_11plus.truth")) as f:
        truth = [line.split() for line in f]
    assert [r["solutions"] for r in got] == [int(t[3]) for t in truth]
    solved = [r for r in got if r["result"] == "solved"]
    assert len(solved) > 48000
    assert all(r["solution"] == truth[r["index"] - 1][4] for r in solved)


def test_files_by_glob_in_order_with_options(client, corpus, tmp_path):
    names = ["b_top95.txt", "a_16x16.txt", "c_norvig.txt"]
    sources = ["magictour_top95.txt", "generated_16x16.txt", "norvig_hardest.txt"]
    for name, source in zip(names, sources):
        (tmp_path / name).write_bytes(open(os.path.join(corpus, source), "rb").read())
    expected = []
    for name in sorted(names):
        records, err, status = run_cli(str(tmp_path / name), "/P")
        assert status == 0, err
        expected += records
    got = vok.dask.solve_files(str(tmp_path / "*.txt"), client, partition_size=7, steps=True).compute()
    assert without_ms(got) == without_ms(expected)


DAMAGED = """53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79
.......218..4.......9......6..57..4.3.....8......2.....7.9..4...21...............
1 2 3 4 5
....7..2.8.......6.1.2.5...9.54....8.........3....85.1...3.2.8.4.......9.7..6....
"""


def test_keep_going_and_errors(client, tmp_path):
    path = tmp_path / "damaged.txt"
    path.write_text(DAMAGED)
    expected, err, status = run_cli(str(path), "/K")
    assert status == 0, err
    got = vok.dask.solve_files(path, client, partition_size=2, keep_going=True).compute()
    assert [r["result"] for r in got] == ["solved", "error", "error", "solved"]
    assert without_ms(got) == without_ms(expected)
    # Without keep_going the computation fails with the error of a bad
    # question (the partitions run at once: not always the first of them).
    _, err, status = run_cli(str(path))
    assert status == 8
    with pytest.raises(vok.Error) as caught:
        vok.dask.solve_files(path, client, partition_size=2).compute()
    assert caught.value.message in [r["message"] for r in expected if r["result"] == "error"]
    assert caught.value.status == 8
    # In one partition it is the first, as on the command line.
    with pytest.raises(vok.Error) as caught:
        vok.dask.solve_files(path, client, partition_size=10).compute()
    assert err == "# vok:v1.2: " + caught.value.message + "\n"
    with pytest.raises(vok.Error, match="Open failed"):
        vok.dask.solve_files(str(tmp_path / "none*.txt"), client)
