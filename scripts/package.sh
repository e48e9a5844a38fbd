#!/usr/bin/env bash
# Builds the Debian package quarvel_<version>_<arch>.deb with Debian's own
# tools (debian/, dpkg-buildpackage) and puts it, with its debug symbols,
# .buildinfo and .changes, into OUTPUT_DIRECTORY (default: the current one).
# The build runs on a copy of the checkout, so that neither debhelper's
# working files nor dpkg-buildpackage's results, which it writes beside the
# source tree, land in or next to the checkout.
# Usage: scripts/package.sh [OUTPUT_DIRECTORY]
set -euo pipefail

out=$(realpath "${1:-.}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What building the package needs, Debian's packaging tools included, and
# the Tika archive, fetched and checked against its pinned SHA-256.
"$here/scripts/setup.sh" --package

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

export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$(nproc)}"
(cd "$scratch/quarvel" && dpkg-buildpackage -us -uc -b)

mkdir -p "$out"
shopt -s nullglob
results=("$scratch"/*.deb "$scratch"/*.ddeb "$scratch"/*.buildinfo "$scratch"/*.changes)
cp "${results[@]}" "$out/"
for deb in "$scratch"/quarvel_*.deb; do echo "package: $out/$(basename "$deb")"; done
