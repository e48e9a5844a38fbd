#!/usr/bin/env bash
# Clean roots of Debian releases, made with debootstrap, in which Quarvel's
# Debian packages are built and tried. A root is made once per machine into a
# cache outside the clone, named after the release, its kind, what it holds
# and the archive it comes from, and is never changed afterwards: every use
# runs in a throw-away overlay on top of it.
#
#   scripts/debian-root.sh make RELEASE KIND
#       Makes the root (or finds it made) and prints its path. KIND is
#       "build" (Debian's build tools and what debian/control's
#       Build-Depends name) or "try" (a virtual display, xdotool and lintian,
#       to try a package in). Exits with 77 when the archive cannot be
#       reached.
#   scripts/debian-root.sh run ROOT [--bind DIRECTORY:PATH]... -- COMMAND...
#       Runs COMMAND as root inside an overlay of ROOT, with DIRECTORY of this
#       machine at PATH inside; what COMMAND changes elsewhere is dropped.
#       Exits with COMMAND's status, or 77 when this machine cannot mount.
#   scripts/debian-root.sh number RELEASE
#       Prints the release's number (12 for bookworm).
#
# The packages come from the Debian archive as apt-get here reaches it: its
# address is read from this machine's apt sources. Downloaded packages are
# kept per release beside the roots, so a package is fetched once.
# QUARVEL_ROOT_CACHE overrides the cache folder (default
# /var/cache/quarvel/roots).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${QUARVEL_ROOT_CACHE:-/var/cache/quarvel/roots}
RECIPE=1   # bump when the steps below change in a way the key does not show

usage() {
  echo "usage: $0 make RELEASE build|try | run ROOT [--bind DIRECTORY:PATH]... -- COMMAND... | number RELEASE" >&2
  exit 2
}

number_of() {
  case $1 in
    bookworm) echo 12 ;;
    trixie) echo 13 ;;
    *) echo "debian-root: unsupported release: $1 (bookworm or trixie)" >&2; exit 2 ;;
  esac
}

# --- Running inside a root ------------------------------------------------
# Kills every process whose root is the folder $1.
kill_inside() {
  local p root
  for p in /proc/[0-9]*; do
    root=$(readlink "$p/root" 2>/dev/null) || continue
    [ "$root" = "$1" ] && kill -KILL "${p#/proc/}" 2>/dev/null || true
  done
}

# Unmounts and removes what runs that were killed outright (SIGKILL leaves
# no trap to run) left in the cache: each scratch folder names its owner.
sweep_dead_runs() {
  local dir owner target
  for dir in "$cache"/.run-* "$cache"/.make-*; do
    [ -f "$dir/owner" ] || continue
    owner=$(cat "$dir/owner")
    ! kill -0 "$owner" 2>/dev/null || continue
    kill_inside "$dir/merged"
    kill_inside "$dir/root"
    awk -v d="$dir/" 'index($5, d) == 1 { print $5 }' /proc/self/mountinfo | sort -r |
      while read -r target; do umount "$target" 2>/dev/null || umount --lazy "$target"; done
    grep -qF " $dir/" /proc/self/mountinfo || rm -rf --one-file-system "$dir"
  done
}

# Mounts made by this process, innermost last; unmounted in reverse order.
mounts=()
scratch=
cleanup() {
  local status=$? target
  # Nothing started inside may outlive the run and hold its mounts.
  [ -z "${merged:-}" ] || kill_inside "$merged"
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    target=${mounts[i]}
    umount "$target" 2>/dev/null || umount --lazy "$target" 2>/dev/null ||
      echo "debian-root: could not unmount $target" >&2
  done
  mounts=()
  if [ -n "$scratch" ]; then
    # Removed only once nothing is mounted beneath it any more.
    if grep -qF " $scratch" /proc/self/mountinfo; then
      echo "debian-root: $scratch still has mounts; left in place" >&2
    else
      rm -rf --one-file-system "$scratch"
    fi
  fi
  return "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A machine that may not mount (a container without the right to) cannot
# have roots: that is a skip, as an unreachable archive is.
mount_at() { # mount ARGUMENTS... TARGET
  mount "$@" || { echo "debian-root: cannot mount ${!#} here" >&2; exit 77; }
  mounts+=("${!#}")
}

# Gives the root at $1 its own /proc and a /dev of its own (the few device
# nodes programs use, its own pseudo-terminals and shared memory), so that
# nothing of this machine's /dev is reachable from inside.
mount_system() {
  local root=$1
  mount_at -t proc proc "$root/proc"
  mount_at -t tmpfs -o mode=755,nosuid tmpfs "$root/dev"
  local node
  for node in "null 1 3" "zero 1 5" "full 1 7" "random 1 8" "urandom 1 9" "tty 5 0"; do
    set -- $node
    mknod -m 666 "$root/dev/$1" c "$2" "$3"
  done
  mkdir -m 755 "$root/dev/pts"
  mkdir -m 1777 "$root/dev/shm"
  mount_at -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
  ln -s pts/ptmx "$root/dev/ptmx"
  mount_at -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
  ln -s /proc/self/fd "$root/dev/fd"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
}

in_root() { # ROOT COMMAND...
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive "$@"
}

# The release a root was made of, from the name debian-root.sh gave it.
release_of_root() {
  basename "$1" | cut -d- -f1
}

archives_of() { # RELEASE
  local dir="$cache/archives-$1"
  mkdir -p "$dir/partial"
  echo "$dir"
}

run_in() {
  [ $# -ge 1 ] || usage
  local lower binds=()
  lower=$(realpath "$1")
  shift
  [ -f "$lower/.complete" ] || { echo "debian-root: $lower is not a finished root" >&2; exit 2; }
  while [ $# -gt 0 ]; do
    case $1 in
      --bind) binds+=("$2"); shift 2 ;;
      --) shift; break ;;
      *) usage ;;
    esac
  done
  [ $# -gt 0 ] || usage

  # Beside the roots rather than in /tmp, which may be a small tmpfs: what a
  # run installs lands here.
  mkdir -p "$cache"
  sweep_dead_runs
  scratch=$(mktemp -d "$cache/.run-XXXXXX")
  echo $$ >"$scratch/owner"
  mkdir "$scratch/upper" "$scratch/work" "$scratch/merged"
  merged="$scratch/merged"
  mount_at -t overlay overlay -o "lowerdir=$lower/root,upperdir=$scratch/upper,workdir=$scratch/work" "$merged"
  mount_system "$merged"
  mount_at --bind "$(archives_of "$(release_of_root "$lower")")" "$merged/var/cache/apt/archives"
  local bind
  for bind in "${binds[@]}"; do
    mkdir -p "$merged/${bind#*:}"
    mount_at --bind "${bind%%:*}" "$merged/${bind#*:}"
  done
  # Waited for rather than run in the foreground, so that a signal to this
  # script ends the run at once, and its clean-up with it.
  local status=0
  in_root "$merged" "$@" &
  wait $! || status=$?
  return "$status"
}

# --- Making a root ----------------------------------------------------------
# The archive's addresses as this machine's apt sources name them: the entry
# that serves this machine's own release, and its security updates' entry.
# Prints "main URI" and "security URI" lines.
archive_uris() {
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  shopt -s nullglob
  {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      # deb [options] URI SUITE COMPONENT...
      sed -n 's/^[[:space:]]*deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\)[[:space:]]\+\([^[:space:]]\+\).*/\2 \3/p' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
      awk '
        function flush() { if (deb && uris != "") { n = split(uris, u, " "); m = split(suites, s, " ");
                             for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print u[i], s[j] }
                           deb = 0; uris = ""; suites = "" }
        /^[[:space:]]*$/ { flush(); next }
        /^Types:/ { deb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/) }
        /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uris = $0 }
        /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
        /^Enabled:[[:space:]]*no/ { deb = 0 }
        END { flush() }' "$f"
    done
  } | awk -v main="$codename" -v security="$codename-security" '
      $2 == main && !m { print "main", $1; m = 1 }
      $2 == security && !s { print "security", $1; s = 1 }'
  shopt -u nullglob
}

make_root() {
  [ $# -eq 2 ] || usage
  local release=$1 kind=$2 number
  number=$(number_of "$release")
  local uris main_uri security_uri
  uris=$(archive_uris)
  main_uri=$(awk '$1 == "main" { print $2 }' <<<"$uris")
  security_uri=$(awk '$1 == "security" { print $2 }' <<<"$uris")
  if [ -z "$main_uri" ]; then
    echo "debian-root: no Debian archive in this machine's apt sources" >&2
    exit 77
  fi

  local packages
  case $kind in
    build)
      # apt-get satisfy takes the field as it is, versions and all.
      packages="build-essential, $(sed -n '/^Build-Depends:/,/^[^ ]/{/^Build-Depends:/d;/^[^ ]/d;p}' "$here/debian/control" |
        tr -d '\n' | sed 's/^ *//; s/, *$//; s/  */ /g')"
      ;;
    try) packages="xvfb, xauth, xdotool, lintian" ;;
    *) usage ;;
  esac

  local key
  key=$(printf '%s\n' "$RECIPE" "$release" "$kind" "$main_uri" "$security_uri" "$packages" | sha256sum | cut -c1-12)
  local dir="$cache/$release-$kind-$key"
  if [ -f "$dir/.complete" ]; then
    echo "$dir"
    return 0
  fi
  command -v debootstrap >/dev/null || { echo "debian-root: no debootstrap (scripts/setup.sh --package)" >&2; exit 2; }

  mkdir -p "$cache"
  local work
  sweep_dead_runs
  work=$(mktemp -d "$cache/.make-$release-$kind-XXXXXX")
  scratch=$work
  echo $$ >"$work/owner"
  local log="$work/make.log" started
  started=$(date +%s)
  echo "debian-root: making the $kind root of Debian $number ($release), once (log: $log)" >&2

  local archives
  archives=$(archives_of "$release")
  # debootstrap takes its packages from the shared download folder and
  # leaves them there for the next root.
  if ! debootstrap --variant=minbase --components=main --cache-dir="$archives" \
      "$release" "$work/root" "$main_uri" >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    if grep -qE "Failed getting release file|Couldn't download|Failed getting release signature|Temporary failure resolving" "$log"; then
      echo "debian-root: the Debian archive cannot be reached for $release" >&2
      exit 77
    fi
    exit 1
  fi

  {
    echo "deb $main_uri $release main"
    echo "deb $main_uri $release-updates main"
    [ -z "$security_uri" ] || echo "deb $security_uri $release-security main"
  } >"$work/root/etc/apt/sources.list"
  # A root answers no questions and keeps no documentation it will not show.
  echo 'APT::Install-Recommends "false";' >"$work/root/etc/apt/apt.conf.d/90no-recommends"

  mount_system "$work/root"
  mount_at --bind "$archives" "$work/root/var/cache/apt/archives"
  if ! { in_root "$work/root" apt-get update -q &&
         in_root "$work/root" apt-get satisfy -y -q "$packages"; } >>"$log" 2>&1; then
    tail -n 20 "$log" >&2
    if grep -qE "^(W|E): Failed to fetch|Temporary failure resolving|Unable to fetch some archives" "$log"; then
      echo "debian-root: the Debian archive cannot be reached for $release" >&2
      exit 77
    fi
    exit 1
  fi
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[i]}"; done
  mounts=()
  rm -f "$work/root/etc/resolv.conf"

  echo "built in $(($(date +%s) - started)) s; $packages" >"$work/made"
  touch "$work/.complete"
  # A run beside this one may have finished first; its root is as good.
  if [ ! -f "$dir/.complete" ]; then
    rm -rf "$dir"
    mv -T "$work" "$dir" 2>/dev/null || [ -f "$dir/.complete" ]
  fi
  if [ -d "$work" ]; then scratch=$work; else scratch=; fi
  echo "debian-root: made $dir in $(($(date +%s) - started)) s" >&2
  echo "$dir"
}

case ${1:-} in
  make) shift; make_root "$@" ;;
  run) shift; run_in "$@" ;;
  number) shift; [ $# -eq 1 ] || usage; number_of "$1" ;;
  *) usage ;;
esac
