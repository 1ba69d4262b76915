#!/usr/bin/env bash
# Runs the fuzzing target for a bounded time on seeds made from the example
# questions and the small question files of the end-to-end cases, each with
# a few option bytes in front. A finding ends with a nonzero status.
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
  for opt in '\x00' '\x01' '\x18' '\x42'; do
    { printf "$opt"; cat "$f"; } > "$work/seeds/seed$n"
    n=$((n + 1))
  done
done
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$fuzz" -max_total_time="$seconds" -max_len=16384 -timeout=30 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/findings/" "$work/corpus" "$work/seeds"
