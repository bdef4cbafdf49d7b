#!/bin/bash
# make-root.sh — build (or reuse) a pristine minimal Debian 12 (bookworm)
# root filesystem with debootstrap, for run-in-root.sh.
#
# Usage: make-root.sh [--force]
#   PRISTINE_DIR      scratch root            (default /var/tmp/korvane-pristine)
#   PRISTINE_ROOTFS   where the rootfs goes   (default $PRISTINE_DIR/rootfs-bookworm)
#   PRISTINE_INCLUDE  extra packages, comma-separated (default ca-certificates,git)
#
# The Debian mirror is NOT written in this file: it is read at run time from
# the host's apt configuration (apt-get indextargets), and so is any apt proxy.
# The rootfs counts as complete only when "$PRISTINE_ROOTFS.complete" exists and
# records the same suite/variant/package list; otherwise it is rebuilt.
set -euo pipefail

SUITE=bookworm
VARIANT=minbase
PRISTINE_DIR=${PRISTINE_DIR:-/var/tmp/korvane-pristine}
ROOTFS=${PRISTINE_ROOTFS:-$PRISTINE_DIR/rootfs-$SUITE}
INCLUDE=${PRISTINE_INCLUDE:-ca-certificates,git}
MARKER="$ROOTFS.complete"
FORCE=0
[ "${1:-}" = "--force" ] && FORCE=1

log() { echo "[make-root] $*" >&2; }
die() { log "ERROR: $*"; exit 1; }

[ "$(id -u)" = 0 ] || die "must run as root"
mkdir -p "$PRISTINE_DIR"

WANT="suite=$SUITE variant=$VARIANT include=$INCLUDE"
is_complete() {
    [ "$FORCE" = 0 ] && [ -f "$MARKER" ] && [ -x "$ROOTFS/usr/bin/apt-get" ] &&
        grep -qxF "$WANT" "$MARKER"
}
# Fast path without locking, so that concurrent runs never wait on each other.
if is_complete; then log "reusing complete rootfs $ROOTFS"; exit 0; fi

# Building: one builder at a time, and not while a run-in-root.sh run uses the
# rootfs (runs hold a shared lock on the same file).
exec 9>"$PRISTINE_DIR/.rootfs.lock"
flock 9
if is_complete; then log "reusing complete rootfs $ROOTFS"; exit 0; fi

command -v debootstrap >/dev/null || {
    log "installing debootstrap"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap >&2 ||
    { apt-get update -q >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap >&2; }
}

# --- mirror: the host's own configured source for "$SUITE" (main archive) ---
host_mirror() {
    apt-get indextargets --format '$(TARGET_OF) $(RELEASE) $(REPO_URI)' 2>/dev/null |
        awk -v s="$SUITE" '$1=="deb" && $2==s {print $3; exit}'
}
MIRROR=$(host_mirror || true)
if [ -z "$MIRROR" ]; then
    # Fallback: parse deb822 / one-line sources directly.
    MIRROR=$( { cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '
                  /^URIs:/ {u=$2} /^Suites:/ {for(i=2;i<=NF;i++) if($i=="'$SUITE'") {print u; exit}}';
                cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
                  awk '$1=="deb" && $3=="'$SUITE'" {print $2; exit}'; } | head -n1)
fi
[ -n "$MIRROR" ] || die "could not find a '$SUITE' deb source in the host's apt configuration"
MIRROR=${MIRROR%/}

# --- proxy: whatever the host's apt uses (debootstrap downloads with wget) ---
eval "$(apt-config shell HOSTPROXY Acquire::http::Proxy HOSTSPROXY Acquire::https::Proxy)"
if [ -n "${HOSTPROXY:-}" ] && [ "$HOSTPROXY" != DIRECT ]; then export http_proxy="$HOSTPROXY"; fi
if [ -n "${HOSTSPROXY:-}" ] && [ "$HOSTSPROXY" != DIRECT ]; then export https_proxy="$HOSTSPROXY"; fi

# --- build into a temporary dir, then move into place atomically ---
PARTIAL="$ROOTFS.partial"
safe_rm() {  # never follow into mounted filesystems
    local d=$1
    [ -e "$d" ] || return 0
    if awk -v d="$(readlink -f "$d")" '$5==d || index($5, d"/")==1 {f=1} END{exit !f}' /proc/self/mountinfo; then
        die "refusing to delete $d: something is mounted under it"
    fi
    rm -rf --one-file-system "$d"
}
rm -f "$MARKER"
safe_rm "$PARTIAL"
safe_rm "$ROOTFS"

log "debootstrap --variant=$VARIANT --include=$INCLUDE $SUITE (mirror from host apt config)"
START=$(date +%s)
debootstrap --variant="$VARIANT" --include="$INCLUDE" "$SUITE" "$PARTIAL" "$MIRROR" \
    > "$PRISTINE_DIR/debootstrap.log" 2>&1 || {
    tail -n 30 "$PRISTINE_DIR/debootstrap.log" >&2
    die "debootstrap failed (full log: $PRISTINE_DIR/debootstrap.log)"
}

# Leave it as a fresh system would be: no downloaded .debs, no package lists
# (so a README that forgets 'apt-get update' fails here as it would there),
# and no host-specific apt sources (run-in-root.sh copies the host's in).
rm -rf "$PARTIAL"/var/cache/apt/archives/*.deb "$PARTIAL"/var/cache/apt/*.bin
find "$PARTIAL/var/lib/apt/lists" -mindepth 1 -maxdepth 1 -type f ! -name lock -delete 2>/dev/null || true
rm -f "$PARTIAL/etc/apt/sources.list"

mv "$PARTIAL" "$ROOTFS"
END=$(date +%s)
echo "$WANT" > "$MARKER"
echo "built=$(date -u +%FT%TZ) seconds=$((END-START))" >> "$MARKER"
log "done in $((END-START)) s: $ROOTFS ($(du -sh "$ROOTFS" | cut -f1), $(chroot "$ROOTFS" dpkg-query -f '.\n' -W | wc -l) packages)"
