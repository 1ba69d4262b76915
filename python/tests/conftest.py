"""Shared fixtures: the command line to compare with, the shared corpus,
and samples of its collections written as question files."""
import json
import os
import subprocess

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))


def _binary():
    path = os.environ.get("VOK_BINARY", os.path.join(REPO, "build", "vok"))
    if not os.path.isfile(path):
        raise RuntimeError("no vok binary at %s (set VOK_BINARY)" % path)
    return path


def corpus_folder():
    return os.environ.get("VOK_CORPUS", os.path.join(REPO, "..", "shared", "corpus"))


@pytest.fixture(scope="session")
def vok_binary():
    return _binary()


@pytest.fixture(scope="session")
def corpus():
    folder = corpus_folder()
    if not os.path.isdir(folder):
        pytest.skip("the shared corpus is not at %s" % folder)
    return folder


def run_cli(path, *options, input=None):
    """Runs `vok PATH OPTIONS /Oj`: (records, stderr text, exit status)."""
    r = subprocess.run([_binary(), path, *options, "/Oj"], capture_output=True, input=input,
                       env=dict(os.environ, LC_ALL="C"))
    records = [json.loads(line) for line in r.stdout.decode("utf-8").splitlines()]
    return records, r.stderr.decode("utf-8", "replace"), r.returncode


def without_ms(records):
    return [{k: v for k, v in r.items() if k != "ms"} for r in records]


def sample_lines(path, first, every):
    """The first `first` lines of a file and every `every`-th line after them."""
    with open(path, "rb") as f:
        lines = f.read().splitlines(keepends=True)
    return lines[:first] + lines[first::every]
