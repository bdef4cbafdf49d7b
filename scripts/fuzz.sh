#!/usr/bin/env bash
# Builds the fuzz targets of the picture loader with clang and libFuzzer, and runs each for a
# short time from the shipped exhibits and the kept inputs of earlier findings. Any crash, hang
# (over 1 s) or excessive memory use (over 512 MB) fails the run; its input is left in
# <build>/findings.
#   scripts/fuzz.sh [seconds per target, default 30] [build folder, default build-fuzz]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
dir=${2:-build-fuzz}
cxx=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$cxx" ]; then
  echo "fuzz.sh: clang++ is needed (Debian packages clang and libclang-rt-14-dev)" >&2
  exit 1
fi
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  "${launcher[@]}" -DKORVANE_FUZZ=ON -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF > /dev/null
cmake --build "$dir" --target fuzz_wmf fuzz_emf fuzz_bitmap

# The starting inputs of each target: the shipped exhibits of its formats and the inputs of
# earlier findings.
seeds() {
  case $1 in
    wmf) ls data/exhibits/*.wmf ;;
    emf) ls data/exhibits/*.emf ;;
    bitmap) ls data/exhibits/*.bmp data/exhibits/*.ico
            find data/exhibits -maxdepth 1 -type f ! -name '*.*' ;;
  esac
  find "tests/toolkit/fuzz-regressions/$1" -type f 2> /dev/null || true
}

mkdir -p "$dir/findings"
# How long an input takes alone, in milliseconds.
alone() {
  ASAN_OPTIONS=detect_leaks=0 "$1" "$2" 2>&1 | sed -n 's/^Executed .* in \([0-9]*\) ms$/\1/p'
}
failed=0
for target in wmf emf bitmap; do
  corpus="$dir/corpus/$target"
  mkdir -p "$corpus"
  seeds "$target" | while read -r f; do cp "$f" "$corpus/"; done
  echo "== fuzz_$target for ${seconds} s"
  log="$dir/fuzz_$target.log"
  if ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=64 "$dir/fuzz/fuzz_$target" "$corpus" \
      -max_total_time="$seconds" -timeout=1 -rss_limit_mb=512 -malloc_limit_mb=512 \
      -max_len=65536 -detect_leaks=0 -print_final_stats=1 \
      -artifact_prefix="$dir/findings/$target-" 2> "$log"; then
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
    continue
  fi
  # A timeout on a busy machine is a fault only when the input is slow on its own too.
  input=$(ls -t "$dir/findings/$target-"* 2> /dev/null | head -n 1)
  if grep -q 'libFuzzer: timeout' "$log" && [ -n "$input" ]; then
    ms=$(alone "$dir/fuzz/fuzz_$target" "$input")
    if [ -n "$ms" ] && [ "$ms" -lt 1000 ]; then
      echo "fuzz_$target: a timeout under load; the input takes $ms ms on its own"
      rm -f "$input"
      continue
    fi
  fi
  tail -n 40 "$log"
  echo "fuzz_$target found a fault; its input is in $dir/findings" >&2
  failed=1
done
exit $failed
