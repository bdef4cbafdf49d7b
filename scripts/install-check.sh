#!/usr/bin/env bash
# Installs the built Debian package on this machine and starts the program as a normal user for a
# few seconds: it must make its tables in that user's data folder and leave the install folder as
# it was. Meant for a throwaway root (CI's pristine Debian 12): it installs and adds a user.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "install-check.sh must run as root"; exit 1; }
deb=$(ls -t build/korvane_*_amd64.deb | head -n1)
apt-get install -y -q --no-install-recommends "./$deb" > /tmp/korvane-install.log 2>&1 ||
  { tail -n 30 /tmp/korvane-install.log; exit 1; }
command -v korvane > /dev/null || { echo "korvane is not on the PATH"; exit 1; }

state() { find /usr/lib/korvane -exec stat -c '%n %s %a %U' {} + | sort; find /usr/lib/korvane -type f -exec sha256sum {} + | sort; }
before=$(state)
fails=0
for user in examinee1 examinee2; do
  id "$user" > /dev/null 2>&1 || useradd -m -s /bin/bash "$user"
  home=$(getent passwd "$user" | cut -d: -f6)
  # The program runs until it is stopped: a clean exit before then is a failure too.
  rc=0
  runuser -u "$user" -- env HOME="$home" QT_QPA_PLATFORM=offscreen timeout 6 korvane || rc=$?
  if [ "$rc" -ne 124 ]; then echo "korvane ended with $rc for $user instead of running"; fails=1; fi
  data="$home/.local/share/Korvane 4.0"
  for t in korvane.DAT ces.DAT korvaneusr.DAT; do
    if [ ! -f "$data/$t" ] || [ "$(stat -c %U "$data/$t")" != "$user" ]; then
      echo "$user has no own $t in $data"; fails=1
    fi
  done
done
after=$(state)
if [ "$before" != "$after" ]; then
  echo "The install folder changed while the program ran:"; diff <(echo "$before") <(echo "$after") || true
  fails=1
fi
[ "$fails" -eq 0 ] && echo "Installed package: runs for a normal user, tables in the user's data folder, install folder unchanged"
exit "$fails"
