#!/usr/bin/env python3
"""Record runs (/Oc, /Oj) at their edges:
- a SIGTERM that arrives while a large record is written to a slow reader
  takes effect after the record's line break: only whole lines come out;
- standard output closed: status 74 and "vok: write error: ...";
- the C library's stream open failing for want of storage (ENOMEM, from a
  preloaded library): the storage shortage line and status 71;
- storage running out while a record gathers its redundancy chains: the
  shortage line and status 71, no part of a record; /Oc gathers no chains,
  so it runs to its end where /Oj ran out;
- a 9 x 9 file runs to its end in 20,000 KB of address space.

usage: test_records_whole.py VOK ENOMEM_PRELOAD DATA_DIR
"""
import json
import os
import re
import resource
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "examples", "questions.txt")
SHORTAGE = re.compile(rb"^\n!! storage shortage,malloc failed\(reqsize=[0-9]+,current total=[0-9]+\) !!\n$")

failures = []


def check(name, got, want):
    if got != want:
        failures.append("%s:\n  expected %r\n  got      %r" % (name, want, got))


def whole_json_lines(name, data):
    if not data.endswith(b"\n"):
        failures.append("%s: output ends within a line: %r" % (name, data[-80:]))
        return
    for n, line in enumerate(data.split(b"\n")[:-1], 1):
        try:
            json.loads(line)
        except ValueError:
            failures.append("%s: line %d is no JSON object: %r" % (name, n, line[:80]))


def sigterm_while_writing(vok, big):
    # The record of this 16 x 16 question under /R2 is about 190 KB: the pipe
    # (64 KB) fills and vok waits in the middle of the record.
    p = subprocess.Popen([vok, big, "/R2", "/Oj"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    first = os.read(p.stdout.fileno(), 4096)  # the record has begun
    time.sleep(0.5)
    p.send_signal(signal.SIGTERM)
    time.sleep(0.2)
    rest = p.stdout.read()
    p.wait(timeout=60)
    data = first + rest
    check("SIGTERM while a record is written: status", p.returncode, -signal.SIGTERM)
    check("SIGTERM while a record is written: records", data.count(b"\n"), 1)
    whole_json_lines("SIGTERM while a record is written", data)


def closed_output(vok, big):
    for args, stdin in (([EXAMPLES, "/Oj"], None), (["-", "/Oc"], EXAMPLES), (["/G1", "/S1", "/Oj"], None),
                        ([big, "/K", "/Oc"], None)):
        with open(stdin or os.devnull, "rb") as inp:
            p = subprocess.run([vok] + args, stdin=inp, stderr=subprocess.PIPE, timeout=60,
                               preexec_fn=lambda: os.close(1))
        check("closed output %r: status" % args, p.returncode, 74)
        check("closed output %r: standard error" % args, p.stderr, b"vok: write error: Bad file descriptor\n")


def enomem_open(vok, preload):
    env = dict(os.environ, LD_PRELOAD=preload, VOK_TEST_ENOMEM_FOPEN=EXAMPLES)
    p = subprocess.run([vok, EXAMPLES], stdin=subprocess.DEVNULL, capture_output=True, env=env, timeout=60)
    check("fopen ENOMEM: status", p.returncode, 71)
    check("fopen ENOMEM: the shortage line", bool(SHORTAGE.match(p.stdout)), True)
    env = dict(os.environ, LD_PRELOAD=preload, VOK_TEST_ENOMEM_FDOPEN="1")
    for args in ([EXAMPLES, "/Oj"], ["/G1", "/S1", "/Oc"]):
        p = subprocess.run([vok] + args, stdin=subprocess.DEVNULL, capture_output=True, env=env, timeout=60)
        check("fdopen ENOMEM %r: status" % args, p.returncode, 71)
        check("fdopen ENOMEM %r: the shortage line on standard error" % args, bool(SHORTAGE.match(p.stderr)), True)
        check("fdopen ENOMEM %r: standard output" % args, p.stdout, b"")


def limited(vok, args, kb):
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (kb * 1024, kb * 1024))
    return subprocess.run([vok] + args, stdin=subprocess.DEVNULL, capture_output=True, preexec_fn=limit,
                          timeout=120)


def exhaustion_while_gathering(vok, big):
    # The least address space (to 8 KB) in which /R2 /Oj runs to its end;
    # just below it the chains' list is what no longer fits.
    args = [big, "/R2", "/Oj"]
    lo, hi = 1000, 400000
    if limited(vok, args, hi).returncode != 0:
        failures.append("exhaustion: /R2 /Oj does not run in %d KB" % hi)
        return
    while hi - lo > 8:
        mid = (lo + hi) // 2
        if limited(vok, args, mid).returncode == 0:
            hi = mid
        else:
            lo = mid
    below = hi - 64
    p = limited(vok, args, below)
    check("exhaustion while the chains are gathered: status", p.returncode, 71)
    check("exhaustion while the chains are gathered: the shortage line", bool(SHORTAGE.match(p.stderr)), True)
    check("exhaustion while the chains are gathered: no part of a record", p.stdout, b"")
    p = limited(vok, [big, "/R2", "/Oc"], below)
    check("/Oc in the space where /Oj ran out: status", p.returncode, 0)
    check("/Oc in the space where /Oj ran out: one record after the header", p.stdout.count(b"\r\n"), 2)


def small_address_space(vok):
    p = limited(vok, [EXAMPLES], 20000)
    check("9 x 9 file in 20,000 KB: status", p.returncode, 0)
    check("9 x 9 file in 20,000 KB: the run's end", b"# Result: 2 success in 2 questions\n" in p.stdout, True)


def main():
    vok = os.path.abspath(sys.argv[1])
    preload = os.path.abspath(sys.argv[2])
    big = os.path.join(os.path.abspath(sys.argv[3]), "redundant16.txt")
    with open(vok, "rb") as f:
        sanitized = b"__asan_init" in f.read()
    sigterm_while_writing(vok, big)
    closed_output(vok, big)
    enomem_open(vok, preload)
    if sanitized:
        print("address-space checks skipped: the address sanitizer reserves more than the limits leave")
    else:
        exhaustion_while_gathering(vok, big)
        small_address_space(vok)
    if failures:
        print("\n".join(failures))
        return 1
    print("record runs: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
