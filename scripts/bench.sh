#!/usr/bin/env bash
# Runs every benchmark and prints one line per figure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build
export QT_QPA_PLATFORM=offscreen
for b in build/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  # The figures are the plain lines each benchmark prints after its table.
  "$b" --benchmark_color=false 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g' | grep -v -E '^(-|Benchmark|BM_|Run on|CPU Caches|  L|Load Average|\*\*\*)' || true
done
