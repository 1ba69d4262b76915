#!/usr/bin/env python3
"""Runs one end-to-end case of vok and compares standard output byte for byte
and the exit status.

A case is a folder holding:
  args          the arguments, one per line (may be empty or absent)
  expected.out  the exact standard output
  expected.rc   the exit status (0 when absent)
  expected.err  optional: the exact standard error
  stdin         optional: what vok reads from standard input, through a pipe
and any question files that the arguments name. vok runs with the case
folder as its working directory and, without a stdin file, no standard input.

usage: run_case.py VOK CASE_DIR
"""
import difflib
import os
import subprocess
import sys


def main():
    vok, case = os.path.abspath(sys.argv[1]), sys.argv[2]
    args_file = os.path.join(case, 'args')
    args = []
    if os.path.exists(args_file):
        with open(args_file, encoding='utf-8') as f:
            args = [line.rstrip('\n') for line in f if line.rstrip('\n') != '']
    with open(os.path.join(case, 'expected.out'), 'rb') as f:
        want_out = f.read()
    rc_file = os.path.join(case, 'expected.rc')
    want_rc = int(open(rc_file).read().strip()) if os.path.exists(rc_file) else 0
    err_file = os.path.join(case, 'expected.err')
    want_err = open(err_file, 'rb').read() if os.path.exists(err_file) else None

    stdin_file = os.path.join(case, 'stdin')
    if os.path.exists(stdin_file):
        with open(stdin_file, 'rb') as f:
            feed = {'input': f.read()}
    else:
        feed = {'stdin': subprocess.DEVNULL}
    run = subprocess.run([vok] + args, cwd=case, capture_output=True, timeout=120, **feed)
    ok = True
    if run.stdout != want_out:
        ok = False
        print('standard output differs:')
        diff = difflib.diff_bytes(difflib.unified_diff, want_out.splitlines(True),
                                  run.stdout.splitlines(True), b'expected', b'actual')
        sys.stdout.write(b''.join(diff).decode('latin-1'))
    if want_err is not None and run.stderr != want_err:
        ok = False
        print('standard error differs: expected %r, got %r' % (want_err, run.stderr))
    if run.returncode != want_rc:
        ok = False
        print('exit status %d, expected %d' % (run.returncode, want_rc))
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
