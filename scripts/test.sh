#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the normal build, then the build with
# AddressSanitizer and UndefinedBehaviorSanitizer; builds and checks the Debian package and runs
# each fuzz target for a short time between them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
scripts/build.sh build
(cd build && ctest --output-on-failure -j2)
scripts/package.sh
scripts/fuzz.sh 30
scripts/build.sh build-asan -DKORVANE_SANITIZE=ON -DKORVANE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j2)
