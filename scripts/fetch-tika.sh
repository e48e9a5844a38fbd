#!/usr/bin/env bash
# Fetches the Apache Tika application archive into third_party/ with mvn and
# checks it against the SHA-256 pinned in scripts/tika-app.sha256. A mismatch
# stops here: the archive is code that runs inside Quarvel's own process.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
version=1.4
jar="$here/third_party/tika-app-$version.jar"
pinned=$(cut -d' ' -f1 "$here/scripts/tika-app.sha256")

verify() { [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$pinned" ]; }

if [ -f "$jar" ] && verify "$jar"; then
  exit 0
fi

echo "setup: fetching org.apache.tika:tika-app:$version"
mkdir -p "$here/third_party"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Maven's console library ends with a colour reset even when nothing was
# coloured and the output is no terminal; it is told not to.
MAVEN_OPTS="${MAVEN_OPTS:-} -Djansi.noreset=true" \
  mvn -q -B dependency:copy -Dartifact="org.apache.tika:tika-app:$version" -DoutputDirectory="$tmp" -Dmdep.overWriteReleases=true
if ! verify "$tmp/tika-app-$version.jar"; then
  echo "setup: tika-app-$version.jar does not match its pinned SHA-256 ($pinned); refusing to use it" >&2
  exit 1
fi
mv "$tmp/tika-app-$version.jar" "$jar"
