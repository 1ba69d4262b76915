#!/usr/bin/env python3
"""A question file whose first line is 1 GiB long (a comment) and whose
second line is a 9 x 9 digit string: vok reads the long line whole, solves
the question and stays under 16 MiB of resident memory. The file is a named
pipe fed from here, so the test needs no disk space.

usage: test_long_line.py VOK [MIB]
"""
import os
import sys
import tempfile
import threading

QUESTION = b"53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79\n"
LIMIT_KIB = 16 * 1024


def feed(path, mib):
    with open(path, "wb", buffering=0) as f:
        chunk = b"c" * (1 << 20)
        f.write(b"#")
        for _ in range(mib):
            f.write(chunk)
        f.write(b"\n" + QUESTION)


def main():
    vok = os.path.abspath(sys.argv[1])
    mib = int(sys.argv[2]) if len(sys.argv) > 2 else 1024
    with tempfile.TemporaryDirectory() as tmp:
        fifo = os.path.join(tmp, "long.txt")
        os.mkfifo(fifo)
        out_path = os.path.join(tmp, "out")
        pid = os.fork()
        if pid == 0:
            try:
                out = os.open(out_path, os.O_WRONLY | os.O_CREAT, 0o644)
                os.dup2(out, 1)
                os.execv(vok, [vok, fifo, "/Np"])
            finally:
                os._exit(127)
        writer = threading.Thread(target=feed, args=(fifo, mib))
        writer.start()
        _, status, usage = os.wait4(pid, 0)
        writer.join()
        with open(out_path, "rb") as f:
            out = f.read()
    failures = []
    if os.waitstatus_to_exitcode(status) != 0:
        failures.append("exit status %d" % os.waitstatus_to_exitcode(status))
    if b"====== Success ======" not in out:
        failures.append("the question after the long line was not solved:\n%s" % out[-400:].decode("latin-1"))
    if usage.ru_maxrss >= LIMIT_KIB:
        failures.append("resident memory %d KiB, limit %d KiB" % (usage.ru_maxrss, LIMIT_KIB))
    if failures:
        print("\n".join(failures))
        return 1
    print("a line of %d MiB: solved, %d KiB resident" % (mib, usage.ru_maxrss))
    return 0


if __name__ == "__main__":
    sys.exit(main())
