#!/usr/bin/env python3
"""Standard output that does not take everything: a full device and a pipe
whose reader is gone. The run stops with status 74 and one line on standard
error; with the default SIGPIPE action the run dies of the signal.

usage: test_output.py VOK
"""
import os
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "examples", "questions.txt")

failures = []


def check(name, got, want):
    if got != want:
        failures.append("%s:\n  expected %r\n  got      %r" % (name, want, got))


def run_full(vok, args):
    with open("/dev/full", "wb") as full:
        return subprocess.run([vok] + args, stdin=subprocess.DEVNULL, stdout=full,
                              stderr=subprocess.PIPE, timeout=60)


def run_closed_pipe(vok, args, ignore_sigpipe):
    """Runs vok with standard output on a pipe that nobody reads any more."""
    r, w = os.pipe()
    os.close(r)
    try:
        def child_setup():
            signal.signal(signal.SIGPIPE, signal.SIG_IGN if ignore_sigpipe else signal.SIG_DFL)
        return subprocess.run([vok] + args, stdin=subprocess.DEVNULL, stdout=w, stderr=subprocess.PIPE,
                              timeout=60, preexec_fn=child_setup, restore_signals=False)
    finally:
        os.close(w)


def main():
    vok = os.path.abspath(sys.argv[1])
    full_line = b"vok: write error: No space left on device\n"
    pipe_line = b"vok: write error: Broken pipe\n"
    # Every way a run ends checks its output: the normal end, the usage text
    # (its own statuses 4 and 8, and 0 for --help), a fatal message, --version.
    for args in ([EXAMPLES], [], ["/?"], ["--help"], ["--version"], ["missing-file.txt"], ["/x"]):
        p = run_full(vok, args)
        check("status on a full device %r" % args, p.returncode, 74)
        check("standard error on a full device %r" % args, p.stderr, full_line)
    for args in ([EXAMPLES], ["/?"], ["missing-file.txt"]):
        p = run_closed_pipe(vok, args, ignore_sigpipe=True)
        check("status on a closed pipe %r" % args, p.returncode, 74)
        check("standard error on a closed pipe %r" % args, p.stderr, pipe_line)
    # The default action of SIGPIPE stays: the process dies of the signal.
    p = run_closed_pipe(vok, [EXAMPLES], ignore_sigpipe=False)
    check("status on a closed pipe with SIGPIPE", p.returncode, -signal.SIGPIPE)
    check("standard error on a closed pipe with SIGPIPE", p.stderr, b"")
    # A working output is no error (nothing on standard error).
    p = subprocess.run([vok, EXAMPLES], stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    check("status with working output", p.returncode, 0)
    check("standard error with working output", p.stderr, b"")
    if failures:
        print("\n".join(failures))
        return 1
    print("output errors: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
