#!/usr/bin/env bash
# Fuzzes the question file readers with libFuzzer (needs clang and libclang-rt-14-dev).
#   scripts/fuzz-import.sh            every reader for 25 seconds (CI)
#   scripts/fuzz-import.sh 600        every reader for 600 seconds
#   RUNS=1000000 scripts/fuzz-import.sh gift   one reader for a million runs
# Inputs that break a rule are left in build-fuzz/fuzz-artifacts/; keep each as a regression
# file in tests/interchange/regressions/<reader>/ (tst_hostile reads them all).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-fuzz
seconds=25
readers=(aiken gift moodlexml csv qti detect)
for arg in "$@"; do
  if [[ $arg =~ ^[0-9]+$ ]]; then seconds=$arg; else readers=("$arg"); fi
done
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVANE_FUZZ=ON -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF "${launcher[@]}" > /dev/null
cmake --build "$dir" --target "${readers[@]/#/fuzz_import_}" > /dev/null

samples=tests/interchange/samples
declare -A seeds=(
  [aiken]="$samples/aiken.txt"
  [gift]="$samples/gift.gift"
  [moodlexml]="$samples/moodle.xml"
  [csv]="$samples/questions.csv $samples/semicolons.csv"
  [qti]="$samples/qti-item.xml $samples/qti-package.zip $samples/qti-package/items/*.xml"
  [detect]="$samples/*.* $samples/qti-package/items/*.xml"
)
declare -A dicts=([moodlexml]=xml [qti]=xml [detect]=xml)
status=0
for reader in "${readers[@]}"; do
  corpus=$dir/fuzz-corpus/$reader
  artifacts=$dir/fuzz-artifacts/$reader/
  mkdir -p "$corpus" "$artifacts"
  # shellcheck disable=SC2086
  cp -n ${seeds[$reader]} "$corpus"/ 2> /dev/null || true
  regressions=tests/interchange/regressions/$reader
  [ -d "$regressions" ] && cp -n "$regressions"/* "$corpus"/ 2> /dev/null || true
  limit=(-max_total_time="$seconds")
  [ -n "${RUNS:-}" ] && limit=(-runs="$RUNS")
  if [ -n "${RUNS:-}" ]; then what="$RUNS runs"; else what="$seconds s"; fi
  echo "== fuzz_import_$reader ($what)"
  if ! "$dir/fuzz/fuzz_import_$reader" "${limit[@]}" -max_len=16384 -timeout=20 \
      -rss_limit_mb=2048 -print_final_stats=1 -dict="fuzz/import_${dicts[$reader]:-text}.dict" \
      -artifact_prefix="$artifacts" "$corpus" 2>&1 | grep -E "^(#[0-9]+ +DONE|Done|stat::number_of_executed_units|==[0-9]+==ERROR|Rule broken|SUMMARY)"; then
    :
  fi
  if ls "$artifacts" | grep -q .; then
    echo "   found: $(ls "$artifacts" | tr '\n' ' ')"
    status=1
  fi
done
exit $status
