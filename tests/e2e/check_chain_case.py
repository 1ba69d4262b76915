#!/usr/bin/env python3
"""The chain of a trial step on a question worked out by hand.

tests/data/chain_case.txt: its first step places r1c7 = 2 by a trial search
(r1c7 can hold 2 or 9: row 1 has 1, 6, 8, column 7 has 3, 5, 7, box 3 has
4, 8). With 9 at r1c7, the other cells of box 6 that could take 9 are kept
from it by 9 at r1c7 (column 7), r7c9 (column 9) and r5c2 (row 5), so 9
goes to r6c8; then 3 can go nowhere else in column 8 than r5c8 (r2c3 holds
3 in row 2, r7c7 in box 9); and 5 is left with no place in column 8 (r2c2
and r8c7 keep it out of r2c8 and box 9). Nothing else is needed, so the
chain is those two placements and the contradiction, in /E (English, and
Japanese in UTF-8 and in Shift-JIS) and in the step's chains of /Oj /P.

usage: check_chain_case.py VOK QUESTIONS
"""
import json
import subprocess
import sys

STEP = "r1c7 = 2 (Hard++) Trial search: trials to depth 10 show that only 2 leads to a solution here"
ENGLISH = [
    "  if r1c7 = 9:",
    "    r6c8 = 9 (Only place in the box: 9 can go nowhere else in box 6)",
    "    r5c8 = 3 (Only place in the column: 3 can go nowhere else in column 8)",
    "    5 has no place left in column 8, so r1c7 is not 9",
]
JAPANESE = [
    "  r1c7 = 9 とすると:",
    "    r6c8 = 9（ブロック内の唯一の場所: ブロック 6 で 9 を置ける場所はここだけ）",
    "    r5c8 = 3（列内の唯一の場所: 8 列目 で 3 を置ける場所はここだけ）",
    "    8 列目 に 5 を置けるマスがないので、r1c7 は 9 ではない",
]
CHAINS = [{
    "assume": [1, 7, 9],
    "links": [
        {"tag": "m2B", "place": [6, 8, 9], "units": [["box", 6]], "numbers": [9],
         "cells": [[1, 7], [7, 9], [5, 2]], "reason": ENGLISH[1].strip()},
        {"tag": "m2C", "place": [5, 8, 3], "units": [["column", 8]], "numbers": [3],
         "cells": [[2, 3], [7, 7]], "reason": ENGLISH[2].strip()},
    ],
    "end": {"kind": "no_place", "unit": ["column", 8], "number": 5, "reason": ENGLISH[3].strip()},
}]


def chain_lines(vok, questions, extra, locale="C.UTF-8", codec="utf-8"):
    out = subprocess.run([vok, questions, "/E"] + extra, capture_output=True, check=True,
                         env={"LANG": locale, "LC_ALL": locale}).stdout.decode(codec, "replace")
    lines = out.splitlines()
    at = next(i for i, l in enumerate(lines) if l.startswith("r1c7 = 2 "))
    below = []
    for line in lines[at + 1:]:
        if not line.startswith(" "):
            break
        below.append(line)
    return lines[at], below


def main():
    vok, questions = sys.argv[1], sys.argv[2]
    failures = []
    step, below = chain_lines(vok, questions, ["/N9"])
    if step != STEP:
        failures.append("step line: %r" % step)
    if below != ENGLISH:
        failures.append("English chain: %r" % below)
    _, below = chain_lines(vok, questions, ["/Y9"])
    if below != JAPANESE:
        failures.append("Japanese chain: %r" % below)
    _, below = chain_lines(vok, questions, ["/Y9"], "C", "cp932")
    if below != JAPANESE:
        failures.append("Japanese chain in Shift-JIS: %r" % below)
    run = subprocess.run([vok, questions, "/Oj", "/P", "/N9"], capture_output=True, text=True, check=True)
    record = json.loads(run.stdout.splitlines()[0])
    first = record["steps"][0]
    if first[:5] != [1, 7, 2, "Hard++", "m9:10"] or len(first) != 10:
        failures.append("first step: %r" % first[:5])
    elif first[9] != CHAINS:
        failures.append("chains element: %s" % json.dumps(first[9]))
    for f in failures:
        print(f)
    print("chain case: %s" % ("failed" if failures else "passed"))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
