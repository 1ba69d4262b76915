#!/usr/bin/env python3
"""Record runs (/Oc, /Oj) at their edges:
- a SIGTERM that arrives while a large record is written to a slow reader
  takes effect after the record's line break: only whole lines come out
  (also with /J2, where a worker writes and the run's thread takes the
  signal);
- standard output closed: status 74 and "vok: write error: ...";
- the C library's stream open failing for want of storage (ENOMEM, from a
  preloaded library): the storage shortage line and status 71;
- the address space running out in a /R2 /Oj run: the shortage line and
  status 71, no part of a record;
- a malloc that fails for the size to which the list of steps (/P) or of
  chains (/R2) grows next: the shortage line for that size and status 71,
  no part of a record; without the list (no /P, or /Oc) the run ends well;
- /Oj /R3 on a 16 x 16 question (about 400,000 chains) stays under 16 MB
  resident;
- a 9 x 9 file runs to its end in 20,000 KB of address space.

usage: test_records_whole.py VOK ENOMEM_PRELOAD DATA_DIR FAILING_MALLOC_PRELOAD PEAK_RESIDENT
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


def sigterm_while_writing(vok, big, more):
    # The record of this 16 x 16 question under /R2 is about 190 KB: the pipe
    # (64 KB) fills and vok waits in the middle of the record.
    p = subprocess.Popen([vok, big, "/R2", "/Oj"] + more, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    first = os.read(p.stdout.fileno(), 4096)  # the record has begun
    time.sleep(0.5)
    p.send_signal(signal.SIGTERM)
    time.sleep(0.2)
    rest = p.stdout.read()
    p.wait(timeout=60)
    data = first + rest
    name = " ".join(["SIGTERM while a record is written"] + more)
    check(name + ": status", p.returncode, -signal.SIGTERM)
    check(name + ": records", data.count(b"\n"), 1)
    whole_json_lines(name, data)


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
    # just below it the run stops whole. The chains are packed and take
    # little room beside the rest of the run, so which request fails there
    # is not known: the exhaustion of the chains' list itself is
    # failing_malloc's case.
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
    check("exhaustion in /R2 /Oj: status", p.returncode, 71)
    check("exhaustion in /R2 /Oj: the shortage line", bool(SHORTAGE.match(p.stderr)), True)
    check("exhaustion in /R2 /Oj: no part of a record", p.stdout, b"")


def failing_malloc(vok, preload, big):
    # Steps are 156 bytes each (with their proofs, whose cells may be a
    # chain's nodes with their numbers, and the range of a trial step's
    # chains), in a list of 64, then 128 (19,968 bytes): the 150 givens of the question leave 106 placements. The
    # removals of their proofs, 264 bytes each, come in a list of 64 first
    # (16,896 bytes), asked for only while steps are gathered too. The chains are packed
    # (a length byte, then three bytes per removed given) in a list that
    # doubles from 1,024 bytes; /R2 lists 9,150 chains of two givens (7 bytes
    # each), so it passes 65,536 bytes. The range leaves room for the memory
    # manager's header before each block.
    env = dict(os.environ, LD_PRELOAD=preload)
    cases = [("steps", "19968", ["/P", "/Oj"], [["/Oj"], ["/P", "/Oc"]]),
             ("chains", "65536", ["/R2", "/Oj"], [["/R2", "/Oc"], ["/R1", "/Oj"]])]
    for what, size, args, fine in cases:
        env["VOK_TEST_FAIL_MALLOC"] = "%s-%d" % (size, int(size) + 64)
        p = subprocess.run([vok, big] + args, stdin=subprocess.DEVNULL, capture_output=True, env=env, timeout=120)
        name = "malloc failing while the %s are gathered (%s)" % (what, " ".join(args))
        check(name + ": status", p.returncode, 71)
        check(name + ": the shortage line", bool(SHORTAGE.match(p.stderr)), True)
        check(name + ": the size asked for", b"(reqsize=%s," % size.encode() in p.stderr, True)
        check(name + ": no part of a record", p.stdout[:80], b"")
        for other in fine:
            p = subprocess.run([vok, big] + other, stdin=subprocess.DEVNULL, capture_output=True, env=env, timeout=120)
            name = "the same malloc, %s" % " ".join(other)
            check(name + ": status", p.returncode, 0)
            check(name + ": standard error", p.stderr, b"")
            check(name + ": one record", p.stdout.count(b"\n"), 2 if "/Oc" in other else 1)


def resident_r3(vok, big, peak):
    # The peak resident set of vok, taken by a small parent (a child forked
    # from this interpreter would count the interpreter's pages as well).
    p = subprocess.run([peak, vok, big, "/R3", "/Oj"], stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    check("/Oj /R3: status", p.returncode, 0)
    last = re.search(rb"peak resident ([0-9]+) KB\n$", p.stderr)
    records = [json.loads(line) for line in p.stdout.split(b"\n")[:-1]]
    check("/Oj /R3: records", len(records), 1)
    if records:
        check("/Oj /R3: many chains", len(records[0]["redundancy"]) > 100000, True)
    if not last:
        failures.append("/Oj /R3: no peak resident set: %r" % p.stderr[-200:])
    elif int(last.group(1)) >= 16 * 1024:
        failures.append("/Oj /R3 on a 16 x 16 question: %s KB resident, not under 16 MB" % last.group(1).decode())


def small_address_space(vok):
    p = limited(vok, [EXAMPLES], 20000)
    check("9 x 9 file in 20,000 KB: status", p.returncode, 0)
    check("9 x 9 file in 20,000 KB: the run's end", b"# Result: 2 success in 2 questions\n" in p.stdout, True)


def main():
    vok = os.path.abspath(sys.argv[1])
    preload = os.path.abspath(sys.argv[2])
    big = os.path.join(os.path.abspath(sys.argv[3]), "redundant16.txt")
    failing = os.path.abspath(sys.argv[4])
    peak = os.path.abspath(sys.argv[5])
    with open(vok, "rb") as f:
        sanitized = b"__asan_init" in f.read()
    for more in ([], ["/J2"]):
        sigterm_while_writing(vok, big, more)
    closed_output(vok, big)
    enomem_open(vok, preload)
    if sanitized:
        print("address-space, resident-size and failing-malloc checks skipped: the address sanitizer "
              "reserves more than the limits leave and keeps malloc to itself")
    else:
        exhaustion_while_gathering(vok, big)
        small_address_space(vok)
        resident_r3(vok, big, peak)
        failing_malloc(vok, failing, big)
    if failures:
        print("\n".join(failures))
        return 1
    print("record runs: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
