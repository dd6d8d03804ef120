#!/usr/bin/env bash
# Runs each libFuzzer program of a fuzz build for a while from its seed corpus (copied, so the
# repository's corpus stays as it is). A crash or a failed check stops with the input shown in the
# log, as hex, and the exit status 1.
# Usage: scripts/run-fuzzers.sh BUILD_DIR SECONDS_EACH
set -uo pipefail
build="$1"
seconds="$2"
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
for program in "$build"/fuzz/fuzz_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue # not the build's folders beside them
  name="$(basename "$program")"
  subject="${name#fuzz_}"
  mkdir -p "$work/$subject"
  echo "== $name: ${seconds}s from fuzz/corpus/$subject"
  if "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
       -print_final_stats=1 -artifact_prefix="$work/$subject-" "$work/$subject" "$root/fuzz/corpus/$subject" \
       >"$work/$subject.log" 2>&1; then
    grep -E '^(stat::number_of_executed_units|Done )' "$work/$subject.log" || true
    passed=$((passed + 1))
  else
    tail -n 60 "$work/$subject.log"
    for input in "$work/$subject"-*; do
      [ -f "$input" ] || continue
      echo "-- input that failed ($(basename "$input")):"
      od -A d -t x1 "$input" | head -n 64
    done
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
