#!/usr/bin/env bash
# The README's two commands, `make demo` and `make test`, as a new user runs
# them: on an empty Debian 12 (bookworm) root that holds only apt, git and
# make, with /proc, /dev and /dev/pts mounted, in a clone of the committed
# project (HEAD of the repository this script belongs to; uncommitted changes
# are not part of it). Prints how long each step took and whether it passed,
# and exits non-zero when any failed.
#   tools/fresh-check.sh [MAKE_ARGUMENT...]      e.g. tools/fresh-check.sh JOBS=4
# Needs root (mmdebstrap, mount, chroot) and network to Debian's mirror. The
# logs stay in build/fresh-check/; the root is unmounted and removed when the
# script ends, also on failure or interrupt.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-check: needs root (mmdebstrap, mount and chroot): sudo $0 $*" >&2
  exit 2
fi
if ! command -v mmdebstrap >/dev/null; then
  echo "fresh-check: needs mmdebstrap: apt-get install --no-install-recommends mmdebstrap" >&2
  exit 2
fi

repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
logs=$repo/build/fresh-check
mkdir -p "$logs"
rm -f "$logs"/*.log

root=$(mktemp -d "${TMPDIR:-/var/tmp}/catadioptric-fresh.XXXXXX")
project=/root/catadioptric

# Mount points under the root, deepest first.
mounts_below() {
  awk -v r="$root/" 'index($2, r) == 1 { print $2 }' /proc/self/mounts | sort -r
}

cleanup() {
  trap - EXIT INT TERM
  # Processes still running inside the root (a step cut short) keep its
  # mounts busy: end them, and only them.
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && kill -KILL "${proc#/proc/}" 2>/dev/null
  done
  for m in $(mounts_below); do
    umount "$m" 2>/dev/null || umount -l "$m"
  done
  if [ -n "$(mounts_below)" ]; then
    echo "fresh-check: still mounted below $root, left in place:" $(mounts_below) >&2
  else
    # --one-file-system: never anything of the host that a mount left behind.
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT
trap 'echo "fresh-check: interrupted" >&2; exit 130' INT
trap 'exit 143' TERM

summary=()
failed=0
# step NAME LOG COMMAND...: runs COMMAND with its output in LOG, records the time.
step() {
  local name=$1 log=$2 start status
  shift 2
  start=$(date +%s)
  if "$@" >"$log" 2>&1; then status=passed; else status=FAILED; failed=1; fi
  summary+=("$(printf '  %-24s %-7s %5d s   (%s)' "$name" "$status" $(($(date +%s) - start)) "${log#"$repo"/}")")
  [ "$status" = passed ]
}

# Runs a shell command in the root, in the clone, with a login's plain environment.
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd $project && $1"
}

prepare() {
  mount -t proc proc "$root/proc"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  [ -s "$root/etc/resolv.conf" ] || cp /etc/resolv.conf "$root/etc/resolv.conf"
  git clone -q --no-local --no-checkout "$(git -C "$repo" rev-parse --path-format=absolute --git-common-dir)" \
    "$root$project"
  git -C "$root$project" checkout -q --detach "$commit"
}

demo_pngs() {
  local d=$root$project/build/demo
  [ -s "$d/catadioptric_demo.png" ] && [ -s "$d/catadioptric_demo_residual.png" ]
}

echo "fresh-check: commit $(git -C "$repo" log -1 --format='%h %s' "$commit")"
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
  echo "fresh-check: the work tree has uncommitted changes; they are not checked"
echo "fresh-check: empty Debian 12 root in $root; logs in ${logs#"$repo"/}/"

if step "empty root (mmdebstrap)" "$logs/root.log" \
     mmdebstrap --variant=apt --include=ca-certificates,git,make bookworm "$root" &&
   step "mounts and clone" "$logs/clone.log" prepare; then
  step "make demo" "$logs/demo.log" in_root "make demo $*" || true
  if demo_pngs; then
    summary+=("  make demo wrote both PNGs")
  else
    summary+=("  make demo wrote no PNGs, or not both")
    failed=1
  fi
  step "make test" "$logs/test.log" in_root "make test $*" || true
  # Each flavour's ctest count, as "flavour: N% tests passed, ...".
  while read -r line; do summary+=("    $line"); done < <(
    awk '/^=== tests: / { flavour = $3 } /tests passed, / { print flavour ": " $0 }' "$logs/test.log")
fi

echo "fresh-check summary:"
printf '%s\n' "${summary[@]}"
if [ $failed -eq 0 ]; then echo "fresh-check: passed"; else echo "fresh-check: FAILED"; fi
exit $failed
