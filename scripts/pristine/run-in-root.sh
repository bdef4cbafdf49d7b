#!/bin/bash
# run-in-root.sh — run a git checkout's set-up/test commands, as root, inside a
# throwaway copy of a pristine minimal Debian 12 (bookworm) rootfs (chroot).
#
# Usage: run-in-root.sh [options] REPO_DIR COMMAND...
#   COMMAND is run in /root/project (a fresh `git clone` of REPO_DIR: committed
#   content of its current HEAD only). One argument is run with `bash -c`, so a
#   README line can be pasted as one quoted string; several are exec'd as argv.
# Options:
#   --keep DIR        work in a full copy at DIR (cp -a, no overlay) and leave it
#                     there afterwards for inspection (`chroot DIR bash`).
#   --copy            use cp -a instead of an overlayfs mount.
#   --ref REF         check out REF (branch, tag, commit) after cloning.
#   --timeout SECS    kill COMMAND after SECS seconds (exit code 124).
#   --env NAME=VALUE  add a variable to the clean environment (repeatable).
#   --allow-services  don't install the policy-rc.d that stops package
#                     post-install scripts from starting daemons.
# Exit code: COMMAND's (125: this script failed before running it). The
# throwaway copy is always unmounted and deleted (trap), except with --keep.
# Scratch lives under $PRISTINE_DIR (/var/tmp/korvane-pristine).
#
# No mirror, proxy or credential is written here: the host's apt configuration
# (/etc/apt sources, apt.conf.d, keys, preferences, auth) and /etc/resolv.conf,
# /etc/hosts are copied into the throwaway copy at run time.
set -euo pipefail

HERE=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)
PRISTINE_DIR=${PRISTINE_DIR:-/var/tmp/korvane-pristine}
ROOTFS=${PRISTINE_ROOTFS:-$PRISTINE_DIR/rootfs-bookworm}
export PRISTINE_DIR PRISTINE_ROOTFS="$ROOTFS"

log() { echo "[pristine] $*" >&2; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.1f", b-a}'; }
die() { log "ERROR: $*"; exit 125; }
usage() { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0" >&2; exit 125; }

[ "$(id -u)" = 0 ] || die "must run as root (chroot, mount)"

# Run everything in a private mount namespace when possible: every mount made
# below then disappears with the namespace, even if this script is SIGKILLed.
if [ -z "${PRISTINE_IN_MOUNTNS:-}" ] && command -v unshare >/dev/null &&
   unshare --mount --propagation private true 2>/dev/null; then
    PRISTINE_IN_MOUNTNS=1 exec unshare --mount --propagation private -- "$0" "$@"
fi

KEEP="" MODE=overlay REF="" TIMEOUT="" SERVICES=0
EXTRA_ENV=()
while [ $# -gt 0 ]; do
    case "$1" in
        --keep) [ $# -ge 2 ] || usage; KEEP=$2; MODE=copy; shift 2 ;;
        --copy) MODE=copy; shift ;;
        --ref) [ $# -ge 2 ] || usage; REF=$2; shift 2 ;;
        --timeout) [ $# -ge 2 ] || usage; TIMEOUT=$2; shift 2 ;;
        --env) [ $# -ge 2 ] || usage; [[ $2 == [A-Za-z_]*=* ]] || die "--env wants NAME=VALUE"
               EXTRA_ENV+=("$2"); shift 2 ;;
        --allow-services) SERVICES=1; shift ;;
        -h|--help) usage ;;
        --) shift; break ;;
        -*) die "unknown option $1" ;;
        *) break ;;
    esac
done
[ $# -ge 2 ] || usage
REPO_DIR=$1; shift
git -C "$REPO_DIR" rev-parse --git-dir >/dev/null 2>&1 || die "$REPO_DIR is not a git checkout"
REPO_DIR=$(cd "$REPO_DIR" && pwd)

# 1. The cached pristine rootfs (built once by make-root.sh).
"$HERE/make-root.sh"
mkdir -p "$PRISTINE_DIR"
exec 8>"$PRISTINE_DIR/.rootfs.lock"
flock -s 8            # a rebuild (make-root.sh --force) waits for running runs

under_mounts() {      # is anything mounted at or below $1?
    local d; d=$(readlink -f "$1")
    awk -v d="$d" '$5==d || index($5, d"/")==1 {f=1} END{exit !f}' /proc/self/mountinfo
}
safe_rm() {
    [ -e "$1" ] || return 0
    if under_mounts "$1"; then log "NOT deleting $1: something is still mounted under it"; return 1; fi
    rm -rf --one-file-system "$1"
}
procs_rooted_at() {   # PIDs whose root directory is $1 (processes inside that chroot)
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$1" ] && echo "${p#/proc/}"
    done
    return 0
}
stop_procs_rooted_at() {
    local pids
    mapfile -t pids < <(procs_rooted_at "$1")
    [ ${#pids[@]} -gt 0 ] || return 0
    log "stopping ${#pids[@]} process(es) left running in $1: ${pids[*]}"
    kill -TERM "${pids[@]}" 2>/dev/null; sleep 1
    mapfile -t pids < <(procs_rooted_at "$1")
    [ ${#pids[@]} -gt 0 ] && kill -KILL "${pids[@]}" 2>/dev/null
    return 0
}
proc_id() { echo "$1 $(awk '{print $22}' "/proc/$1/stat" 2>/dev/null)"; }  # pid + start time

# 2. The throwaway copy. First remove copies left by runs that were killed
# with SIGKILL (their owner process is gone), with their leftover processes.
for d in "$PRISTINE_DIR"/run.*; do
    [ -f "$d/owner" ] || continue
    read -r opid _ < "$d/owner" || continue
    [ "$(proc_id "$opid")" = "$(cat "$d/owner")" ] && continue   # still running
    log "removing stale $d"
    stop_procs_rooted_at "$d/root"
    safe_rm "$d" || true
done
WORK=$(mktemp -d "$PRISTINE_DIR/run.XXXXXX")
proc_id $$ > "$WORK/owner"
MOUNTS=()             # mount points, in mount order
ROOT=""
ROOT_IS_MOUNT=0
CHILD=""
cleanup() {
    local rc=$? i
    set +e
    trap - EXIT INT TERM HUP
    # COMMAND if interrupted, and processes it left running inside the chroot
    # (daemons, background jobs): all started by this run.
    [ -n "$CHILD" ] && kill -TERM "$CHILD" 2>/dev/null
    [ -n "$ROOT" ] && [ -d "$ROOT" ] && stop_procs_rooted_at "$(readlink -f "$ROOT")"
    [ -n "$CHILD" ] && { kill -KILL "$CHILD" 2>/dev/null; wait "$CHILD" 2>/dev/null; }
    for ((i=${#MOUNTS[@]}-1; i>=0; i--)); do
        umount "${MOUNTS[i]}" 2>/dev/null || umount -l "${MOUNTS[i]}" 2>/dev/null ||
            log "could not unmount ${MOUNTS[i]}"
    done
    if [ "$ROOT_IS_MOUNT" = 1 ]; then
        umount "$ROOT" 2>/dev/null || umount -l "$ROOT" || log "could not unmount $ROOT"
    fi
    safe_rm "$WORK"
    [ -n "$KEEP" ] && log "kept the copy at $KEEP (inspect: chroot $KEEP /bin/bash)"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

T0=$(date +%s.%N)
if [ -n "$KEEP" ]; then
    [ ! -e "$KEEP" ] || [ -z "$(ls -A "$KEEP")" ] || die "--keep $KEEP exists and is not empty"
    mkdir -p "$KEEP"; ROOT=$(cd "$KEEP" && pwd)
    cp -a "$ROOTFS/." "$ROOT/"
else
    ROOT="$WORK/root"
    mkdir -p "$ROOT"
    if [ "$MODE" = overlay ]; then
        mkdir -p "$WORK/upper" "$WORK/ovwork"
        if mount -t overlay overlay \
             -o "lowerdir=$ROOTFS,upperdir=$WORK/upper,workdir=$WORK/ovwork" "$ROOT" 2>/dev/null; then
            ROOT_IS_MOUNT=1
        else
            log "overlayfs mount failed; falling back to a full copy"
            MODE=copy
        fi
    fi
    [ "$MODE" = copy ] && cp -a "$ROOTFS/." "$ROOT/"
fi

# 3. The host's apt configuration, DNS and hosts, copied in (never stored).
A=/etc/apt
for item in sources.list sources.list.d apt.conf apt.conf.d preferences preferences.d \
            trusted.gpg trusted.gpg.d keyrings auth.conf auth.conf.d; do
    rm -rf "${ROOT:?}$A/$item"
    [ -e "$A/$item" ] && cp -a "$A/$item" "$ROOT$A/$item"
done
# Keyring files that the host's sources name with Signed-By but that a fresh
# system would not have (third-party keys under /usr/share/keyrings, …).
for k in $( { grep -hoiE '^Signed-By:[[:space:]]*/[^[:space:]]+' $A/sources.list.d/*.sources 2>/dev/null |
                sed -E 's/^[^:]*:[[:space:]]*//';
              grep -hoE 'signed-by=/[^] ]+' $A/sources.list $A/sources.list.d/*.list 2>/dev/null |
                sed 's/^signed-by=//'; } | sort -u); do
    if [ -f "$k" ] && [ ! -e "$ROOT$k" ]; then mkdir -p "$ROOT$(dirname "$k")"; cp -a "$k" "$ROOT$k"; fi
done
rm -f "$ROOT/etc/resolv.conf" "$ROOT/etc/hosts"
cp -L /etc/resolv.conf "$ROOT/etc/resolv.conf"
[ -e /etc/hosts ] && cp -L /etc/hosts "$ROOT/etc/hosts"
if [ "$SERVICES" = 0 ]; then
    printf '#!/bin/sh\n# run-in-root.sh: no daemons are started in this chroot\nexit 101\n' > "$ROOT/usr/sbin/policy-rc.d"
    chmod 755 "$ROOT/usr/sbin/policy-rc.d"
fi

# 4. Kernel file systems.
bindmount() { mount --bind "$1" "$ROOT$1"; MOUNTS+=("$ROOT$1"); }
bindmount /proc
bindmount /sys
bindmount /dev
[ -d /dev/pts ] && bindmount /dev/pts
if [ -d "$ROOT/dev/shm" ]; then
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$ROOT/dev/shm" && MOUNTS+=("$ROOT/dev/shm")
fi

# 5. A fresh clone of the checkout.
git clone -q --no-local "$REPO_DIR" "$ROOT/root/project"
[ -n "$REF" ] && git -C "$ROOT/root/project" checkout -q "$REF"
HEAD=$(git -C "$ROOT/root/project" log -1 --format='%h %s')
T1=$(date +%s.%N)
log "rootfs copy ($MODE) + clone ready in $(secs "$T0" "$T1") s; project at $HEAD"

# 6. Run COMMAND with a clean environment.
ENVV=(HOME=/root USER=root LOGNAME=root SHELL=/bin/bash
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
      DEBIAN_FRONTEND=noninteractive "TERM=${TERM:-dumb}")
for v in http_proxy https_proxy ftp_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
    [ -n "${!v:-}" ] && ENVV+=("$v=${!v}")   # only if the host's apt relies on them
done
ENVV+=("${EXTRA_ENV[@]}")
if [ $# -eq 1 ]; then CMD=(/bin/bash -c "$1"); else CMD=("$@"); fi
TO=()
[ -n "$TIMEOUT" ] && TO=(timeout --kill-after=10 "$TIMEOUT")

log "running in chroot: ${CMD[*]}"
# In the background + wait, so that a signal to this script is acted on at once
# (the trap stops COMMAND); 0<&0 keeps our stdin (bash would give /dev/null).
set +e
env -i "${ENVV[@]}" "${TO[@]}" chroot "$ROOT" /bin/sh -c 'cd /root/project && exec "$@"' sh "${CMD[@]}" 8>&- 0<&0 &
CHILD=$!
wait "$CHILD"
RC=$?
CHILD=""
set -e
T2=$(date +%s.%N)
SIZE=""
if [ "$ROOT_IS_MOUNT" = 1 ]; then
    SIZE=", added $( (du -sh "$WORK/upper" 2>/dev/null || true) | cut -f1) on top of the rootfs"
elif [ -n "$KEEP" ]; then
    SIZE=", copy is $( (du -shx "$ROOT" 2>/dev/null || true) | cut -f1)"
fi
log "command exited $RC after $(secs "$T1" "$T2") s$SIZE"
exit "$RC"
