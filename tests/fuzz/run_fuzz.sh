#!/usr/bin/env bash
# Runs the fuzzing target for a bounded time on seeds made from the example
# questions and the small question files of the end-to-end cases, each with
# a few pairs of option bytes in front (plain, /P, /R1 /Np, /Y9 /Ys; /K with
# /Oc or /Oj, /M17 /R1 /Oj, and /G of 9 x 9 and 16 x 16 with /Oj and /Oc).
# A finding ends with a nonzero status. The limit per input is generous: on
# a loaded machine of 2 cores an input of a tenth of a second alone may take
# a hundred times as long under the sanitizers.
#
# usage: run_fuzz.sh VOK_FUZZ SECONDS [WORK_DIR]
set -euo pipefail
fuzz=$1
seconds=$2
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
work=${3:-$(dirname "$fuzz")/fuzz-work}
mkdir -p "$work/seeds" "$work/corpus" "$work/findings"
n=0
for f in "$root"/examples/*.txt "$root"/tests/e2e/cases/*/*.txt; do
  [ -f "$f" ] && [ "$(stat -c %s "$f")" -le 8192 ] || continue
  for opt in '\x00\x00' '\x01\x00' '\x18\x00' '\x42\x00' '\x00\x03' '\x01\x05' '\x10\x0c'; do
    { printf "$opt"; cat "$f"; } > "$work/seeds/seed$n"
    n=$((n + 1))
  done
done
# /G reads no file: a few seeds of its own (the eight bytes after the
# options are the run's seed).
for opt in '\x00\x14' '\x00\x22' '\x01\x76' '\x08\x5e'; do
  { printf "$opt"; printf 'seed%04d' "$n"; } > "$work/seeds/seed$n"
  n=$((n + 1))
done
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$fuzz" -max_total_time="$seconds" -max_len=16384 -timeout=600 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/findings/" "$work/corpus" "$work/seeds"
