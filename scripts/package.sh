#!/usr/bin/env bash
# Builds the Debian package quarvel_<version>+deb<N>u1_<arch>.deb for a
# supported Debian release (bookworm, Debian 12, unless --release names
# trixie, Debian 13) with Debian's own tools (debian/, dpkg-buildpackage) in a
# clean root of that release (scripts/debian-root.sh), so that the package
# depends on that release's libraries. The package, its debug symbols,
# .buildinfo and .changes go into OUTPUT_DIRECTORY (default: the current one).
# The build runs on a copy of the checkout, so that neither debhelper's
# working files nor dpkg-buildpackage's results land in or next to it. Exits
# with 77 when the release's root cannot be made (the archive unreachable).
# Usage: scripts/package.sh [--release bookworm|trixie] [OUTPUT_DIRECTORY]
set -euo pipefail

release=bookworm
if [ "${1:-}" = --release ]; then
  release=${2:?usage: $0 [--release bookworm|trixie] [OUTPUT_DIRECTORY]}
  shift 2
fi
out=$(realpath --canonicalize-missing "${1:-.}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
number=$("$here/scripts/debian-root.sh" number "$release")

# What making the root needs, and the Tika archive, fetched here once and
# checked against its pinned SHA-256: the root itself needs no Maven.
"$here/scripts/setup.sh" --package
root=$("$here/scripts/debian-root.sh" make "$release" build)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/quarvel"

# The sources as the checkout has them (without what .gitignore leaves out,
# such as build trees), and the Tika archive.
if git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$here" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ ! -e "$here/$f" ] || printf '%s\0' "$f"; done |
    tar -C "$here" --null -T - -cf - | tar -C "$scratch/quarvel" -xf -
else
  tar -C "$here" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$scratch/quarvel" -xf -
fi
mkdir -p "$scratch/quarvel/third_party"
cp "$here"/third_party/tika-app-*.jar "$scratch/quarvel/third_party/"

# Each release's package carries a version of its own, the way Debian's
# stable updates do: 1.4.4+deb12u1 for Debian 12 sorts below 1.4.4+deb13u1
# for Debian 13, so a system upgraded from one to the other takes the newer
# release's package. The suffix is a changelog entry of its own, as sbuild
# --append-to-version writes one, dated later than the entry below it: at
# the checkout's last commit, so that the build stays reproducible.
changelog="$scratch/quarvel/debian/changelog"
top() { dpkg-parsechangelog -l "$changelog" -S "$1"; }
below=$(date -d "$(top Date)" +%s)
when=$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)
((when > below)) || when=$((below + 1))
{
  printf 'quarvel (%s+deb%su1) %s; urgency=medium\n\n' "$(top Version)" "$number" "$release"
  printf '  * Built for Debian %s (%s).\n\n' "$number" "$release"
  printf ' -- %s  %s\n\n' "$(top Maintainer)" "$(date -R -d "@$when")"
  cat "$changelog"
} >"$scratch/changelog"
mv "$scratch/changelog" "$changelog"

"$here/scripts/debian-root.sh" run "$root" --bind "$scratch:/build" -- \
  env DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$(nproc)}" \
  sh -c 'cd /build/quarvel && dpkg-buildpackage -us -uc -b'

mkdir -p "$out"
shopt -s nullglob
results=("$scratch"/*.deb "$scratch"/*.ddeb "$scratch"/*.buildinfo "$scratch"/*.changes)
cp "${results[@]}" "$out/"
for deb in "$scratch"/quarvel_*.deb; do echo "package: $out/$(basename "$deb")"; done
