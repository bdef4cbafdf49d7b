#!/usr/bin/env bash
# Runs every benchmark and prints one line per figure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build
export QT_QPA_PLATFORM=offscreen
for b in build/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true 2>/dev/null | grep -v '^\(---\|Run on\|CPU Caches\|  L\|Load Average\)'
done
