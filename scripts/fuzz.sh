#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (picture loader: wmf, emf, bitmap; question file
# readers: aiken, gift, moodlexml, csv, qti, detect) and runs each from its seed files and the kept
# inputs of earlier findings. A crash, a rule broken, undefined behaviour, a hang or too much
# memory fails the run; the input is left in build-fuzz/findings/<target>-*. Targets run side by
# side, as many as there are processors (FUZZ_JOBS=1: one at a time).
#   scripts/fuzz.sh                      every target for 30 seconds (as the test command runs them)
#   scripts/fuzz.sh 600 emf gift         the named targets for 600 seconds each
#   RUNS=1000000 scripts/fuzz.sh csv     a campaign of a million runs
# Keep each finding, once fixed, as a regression file: pictures in
# tests/toolkit/fuzz-regressions/<target>/, question files in tests/interchange/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-fuzz
seconds=30
pictures=(wmf emf bitmap)
readers=(aiken gift moodlexml csv qti detect)
targets=()
for arg in "$@"; do
  if [[ $arg =~ ^[0-9]+$ ]]; then seconds=$arg; else targets+=("$arg"); fi
done
[ ${#targets[@]} -gt 0 ] || targets=("${pictures[@]}" "${readers[@]}")

cxx=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$cxx" ]; then
  echo "fuzz.sh: clang++ is needed (Debian packages clang and libclang-rt-14-dev)" >&2
  exit 1
fi
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  "${launcher[@]}" -DKORVANE_FUZZ=ON -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF > /dev/null
binary() {
  case " ${pictures[*]} " in *" $1 "*) echo "fuzz_$1" ;; *) echo "fuzz_import_$1" ;; esac
}
names=()
for t in "${targets[@]}"; do names+=("$(binary "$t")"); done
cmake --build "$dir" --target "${names[@]}" > /dev/null

# The starting inputs of each target and where its kept findings live.
samples=tests/interchange/samples
seeds() {
  case $1 in
    wmf) ls data/exhibits/*.wmf ;;
    emf) ls data/exhibits/*.emf ;;
    bitmap) ls data/exhibits/*.bmp data/exhibits/*.ico
            find data/exhibits -maxdepth 1 -type f ! -name '*.*' ;;
    aiken) ls $samples/aiken.txt ;;
    gift) ls $samples/gift.gift ;;
    moodlexml) ls $samples/moodle.xml ;;
    csv) ls $samples/*.csv ;;
    qti) ls $samples/qti-item.xml $samples/qti-package.zip $samples/qti-package/items/*.xml ;;
    detect) ls $samples/*.* $samples/qti-package/items/*.xml ;;
  esac
  find "tests/toolkit/fuzz-regressions/$1" "tests/interchange/regressions/$1" -type f \
    2> /dev/null || true
}
# Limits: a picture must be drawn in a second with 512 MB; a question file of up to 16 KB read,
# written and read again in 20 seconds with 2 GB.
options() {
  case " ${pictures[*]} " in
    *" $1 "*) echo "-timeout=1 -rss_limit_mb=512 -malloc_limit_mb=512 -max_len=65536" ;;
    *) local dict=text
       case $1 in moodlexml | qti | detect) dict=xml ;; esac
       echo "-timeout=20 -rss_limit_mb=2048 -max_len=16384 -dict=fuzz/import_$dict.dict" ;;
  esac
}

mkdir -p "$dir/findings"
# How long an input takes alone, in milliseconds.
alone() {
  ASAN_OPTIONS=detect_leaks=0 "$1" "$2" 2>&1 | sed -n 's/^Executed .* in \([0-9]*\) ms$/\1/p'
}
# Runs one target; its report goes to $dir/fuzz_<target>.report, a fault makes it fail.
fuzz_one() {
  local target=$1
  local bin corpus log input ms
  bin="$dir/fuzz/$(binary "$target")"
  corpus="$dir/corpus/$target"
  mkdir -p "$corpus"
  seeds "$target" | while read -r f; do cp "$f" "$corpus/"; done
  local limit=(-max_total_time="$seconds") what="$seconds s"
  if [ -n "${RUNS:-}" ]; then limit=(-runs="$RUNS"); what="$RUNS runs"; fi
  echo "== $(basename "$bin") ($what)"
  log="$dir/fuzz_$target.log"
  # shellcheck disable=SC2046
  if ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=64 "$bin" "$corpus" "${limit[@]}" \
      $(options "$target") -detect_leaks=0 -print_final_stats=1 \
      -artifact_prefix="$dir/findings/$target-" 2> "$log"; then
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
    return 0
  fi
  # A timeout on a busy machine is a fault only when the input is slow on its own too.
  input=$(ls -t "$dir/findings/$target-"* 2> /dev/null | head -n 1)
  if grep -q 'libFuzzer: timeout' "$log" && [ -n "$input" ] && [[ $target =~ ^(wmf|emf|bitmap)$ ]]; then
    ms=$(alone "$bin" "$input")
    if [ -n "$ms" ] && [ "$ms" -lt 1000 ]; then
      echo "$target: a timeout under load; the input takes $ms ms on its own"
      rm -f "$input"
      return 0
    fi
  fi
  tail -n 40 "$log"
  echo "$(basename "$bin") found a fault; its input is in $dir/findings"
  return 1
}

# As many targets at a time as the machine has processors.
parallel=${FUZZ_JOBS:-$(nproc)}
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  rm -f "$dir/fuzz_$target.failed"
  (if fuzz_one "$target"; then :; else touch "$dir/fuzz_$target.failed"; fi) \
    > "$dir/fuzz_$target.report" 2>&1 &
done
wait
failed=0
for target in "${targets[@]}"; do
  cat "$dir/fuzz_$target.report"
  if [ -e "$dir/fuzz_$target.failed" ]; then failed=1; fi
done
exit $failed
