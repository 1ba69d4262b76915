"""What the corpus checkers share: a collection's known answers, and one run
of vok with /Oj /P over the first questions of a collection."""
import os
import subprocess
import tempfile


def truth_of(path):
    """The rows of NAME.truth beside NAME.txt (count, size, ..., solution)."""
    rows = []
    with open(path[:-4] + ".truth") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 5:
                rows.append(parts)
    return rows


def value(ch):
    """The number of a solution character: digits, then letters from 10."""
    if ch.isdigit():
        return int(ch)
    return ord(ch.upper()) - ord("A") + 1


def run_records(vok, path, limit, args):
    """The lines vok prints with /Oj /P /T999 and args; with limit, on the
    first limit questions of a file of one-line questions (item-line files
    are run whole)."""
    source = path
    if limit:
        with open(path) as f:
            lines = [l for l in f if l.strip() and not l.lstrip().startswith("#")]
        if lines and len(lines[0].split()[0]) >= 81:
            with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
                f.writelines(lines[:limit])
                source = f.name
    try:
        run = subprocess.run([vok, source, "/Oj", "/P", "/T999"] + args, capture_output=True, text=True)
    finally:
        if source != path:
            os.unlink(source)
    return run.stdout.splitlines()
