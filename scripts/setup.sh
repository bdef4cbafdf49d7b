#!/usr/bin/env bash
# Installs what Korvane needs to build, run, test and package on Debian 12, when it is missing.
# Every package is named here: nothing is left to "recommended" packages, which are not installed.
set -euo pipefail
packages=(
  # compilers and build tools
  build-essential cmake ninja-build pkg-config
  # Qt 6: widgets, printing, SVG; the platform plugins (xcb, offscreen) come with libqt6gui6
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev libgl-dev
  # question tables
  libsqlcipher-dev
  # metafile exhibits: libwmf links against these, and draws its text with the URW base fonts
  libwmf-dev libemf2svg-dev libexpat1-dev libjpeg-dev libpng-dev zlib1g-dev libfreetype-dev
  libx11-dev fonts-urw-base35
  # fonts the windows and printouts use in place of Arial, MS Sans Serif and Verdana
  fonts-liberation fonts-dejavu-core fontconfig
  # printing backend that Qt's print dialog talks to
  libcups2
  # benchmarks
  libbenchmark-dev
  # tests: PDF read-back, a real X server for the window tests
  poppler-utils xvfb xauth
  # the Debian package and its check
  dpkg-dev file fakeroot lintian
  # fuzzing the picture loader and the question file readers (clang's libFuzzer)
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
