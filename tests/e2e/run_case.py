#!/usr/bin/env python3
"""Runs end-to-end cases of vok and compares standard output byte for byte
and the exit status.

A case is a folder holding:
  args          the arguments, one per line (may be empty or absent)
  expected.out  the exact standard output
  expected.rc   the exit status (0 when absent)
  expected.err  optional: the exact standard error
  env           optional: NAME=VALUE lines for the environment (NAME= unsets)
  stdin         optional: what vok reads from standard input, through a pipe
and any question files that the arguments name. vok runs with the case
folder as its working directory, without a stdin file no standard input,
and LC_ALL=C (Japanese as Shift-JIS bytes), unless env says otherwise.

A case folder holding `utf8_of` (the name of another case), perhaps `env`
and perhaps its own `args`, runs in the other case's folder under
LC_ALL=C.UTF-8: its standard output must equal the other case's expected
output converted from CP932 to UTF-8 by iconv.

usage: run_case.py VOK CASE_DIR...   (every case in one process)
"""
import concurrent.futures
import difflib
import os
import subprocess
import sys


def read_env(path, env):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\n")
                if not line:
                    continue
                name, _, value = line.partition("=")
                if value:
                    env[name] = value
                else:
                    env.pop(name, None)


def run_case(vok, case):
    """Returns the report of one case: empty when it passed."""
    env = dict(os.environ)
    for name in ("LANG", "LANGUAGE", "LC_MESSAGES", "LC_CTYPE"):
        env.pop(name, None)
    env["LC_ALL"] = "C"
    source = case
    utf8_of = os.path.join(case, "utf8_of")
    if os.path.exists(utf8_of):
        source = os.path.join(os.path.dirname(case), open(utf8_of).read().strip())
        env["LC_ALL"] = "C.UTF-8"
    read_env(os.path.join(case, "env"), env)

    args_file = os.path.join(case if os.path.exists(os.path.join(case, "args")) else source, "args")
    args = []
    if os.path.exists(args_file):
        with open(args_file, encoding="utf-8", newline="\n") as f:
            args = [line.rstrip("\n") for line in f if line.rstrip("\n") != ""]
    with open(os.path.join(source, "expected.out"), "rb") as f:
        want_out = f.read()
    if source != case:
        want_out = subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8"], input=want_out,
                                  capture_output=True, check=True).stdout
    rc_file = os.path.join(source, "expected.rc")
    want_rc = int(open(rc_file).read().strip()) if os.path.exists(rc_file) else 0
    err_file = os.path.join(source, "expected.err")
    want_err = open(err_file, "rb").read() if os.path.exists(err_file) else None

    stdin_file = os.path.join(source, "stdin")
    if os.path.exists(stdin_file):
        with open(stdin_file, "rb") as f:
            feed = {"input": f.read()}
    else:
        feed = {"stdin": subprocess.DEVNULL}
    run = subprocess.run([vok] + args, cwd=source, env=env, capture_output=True, timeout=120, **feed)
    report = []
    if run.stdout != want_out:
        report.append("standard output differs:")
        diff = difflib.diff_bytes(difflib.unified_diff, want_out.splitlines(True),
                                  run.stdout.splitlines(True), b"expected", b"actual")
        report.append(b"".join(diff).decode("latin-1"))
    if want_err is not None and run.stderr != want_err:
        report.append("standard error differs: expected %r, got %r" % (want_err, run.stderr))
    if run.returncode != want_rc:
        report.append("exit status %d, expected %d" % (run.returncode, want_rc))
    return "\n".join(report)


def main():
    vok = os.path.abspath(sys.argv[1])
    cases = sys.argv[2:]
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for case, report in zip(cases, pool.map(lambda c: run_case(vok, c), cases)):
            if report:
                failed += 1
                print("FAIL %s\n%s" % (os.path.basename(case), report))
    print("%d of %d cases passed" % (len(cases) - failed, len(cases)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
