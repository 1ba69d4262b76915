#!/usr/bin/env python3
"""A combined log (standard output and standard error in one file) keeps the
order in which things happened: the progress lines of a long trial search
come after the question board that was printed before the search began.

usage: test_log_order.py VOK QUESTIONS
"""
import os
import re
import subprocess
import sys
import tempfile

PROGRESS = re.compile(rb"^processing \.\.\. +\d+ times trial, *\d+ sec expired\.\n", re.M)


def main():
    vok, questions = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with tempfile.TemporaryFile() as log:
        # The first question runs into its 2-second limit, with a progress
        # line every second.
        subprocess.run([vok, questions, "/T2/1", "/Np"], stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                       timeout=120)
        log.seek(0)
        combined = log.read()
    first = PROGRESS.search(combined)
    if not first:
        print("no progress line in the log")
        return 1
    stdout_part = PROGRESS.sub(b"", combined)
    timeout_at = stdout_part.find(b"# Timeout;")
    before = combined[:first.start()]
    if timeout_at < 0 or before != stdout_part[:timeout_at]:
        print("the progress line is not where the search began; log starts:\n%s" %
              combined[:4000].decode("latin-1"))
        return 1
    print("log order: the progress lines follow the question board")
    return 0


if __name__ == "__main__":
    sys.exit(main())
