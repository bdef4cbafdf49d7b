#!/usr/bin/env bash
# Builds the Debian package (build/korvane_4.0-*_amd64.deb) and checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build
(cd build && cpack -G DEB > /dev/null)
deb=$(ls -t build/korvane_*_amd64.deb | head -n1)
echo "Package: $deb ($(du -k "$deb" | cut -f1) KiB)"
# Every lintian finding is printed; an error fails the check.
rc=0
lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" > /dev/null 2>&1 || rc=$?
[ "$rc" -eq 0 ] || { echo "lintian reports errors in $deb"; exit 1; }
