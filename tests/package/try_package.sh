#!/usr/bin/env bash
# Runs inside a clean root of a Debian release (scripts/debian-root.sh): installs
# the package PACKAGE with apt-get, which takes what it depends on from the
# release, starts quarvel on DOCUMENT under a virtual display and waits for
# the window titled with the document's path, then purges the package with
# what was installed for it and checks that nothing of it is left. Exits with
# 77 when the release's archive cannot be reached.
# Usage: try_package.sh PACKAGE DOCUMENT
set -euo pipefail

package=$1 document=$2
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

apt-get update -q >/tmp/update 2>&1 || { cat /tmp/update; exit 77; }
grep -q '^[WE]: Failed to fetch' /tmp/update && { cat /tmp/update; exit 77; }
dpkg-query -W -f '${Package}\n' | LC_ALL=C sort >/tmp/packages-before
# The packages the package names, every alternative, without versions.
dpkg-deb --field "$package" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g; /^$/d' >/tmp/depends

apt-get install -y -q "$package"
command -v quarvel >/dev/null || fail "no quarvel on PATH after installing"
dpkg-query -L quarvel >/tmp/quarvel-paths

# The window's title is the document's path once its text is shown.
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" bash -c '
  quarvel "$1" 2>/tmp/stderr &
  pid=$!
  for _ in $(seq 600); do
    if window=$(xdotool search --name "^${1//./\\.}\$" 2>/dev/null | head -n 1) && [ -n "$window" ]; then
      echo "window titled: $(xdotool getwindowname "$window")"
      kill -TERM "$pid"
      wait "$pid" && exit 0
      echo "FAIL: quarvel ended with status $? on a signal" >&2
      exit 1
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  echo "FAIL: no window titled $1; quarvel said:" >&2
  cat /tmp/stderr >&2
  exit 1' quarvel-window "$document" || fail "quarvel did not show $document"

apt-get purge -y -q --autoremove quarvel
dpkg-query -W -f '${Package}\n' | LC_ALL=C sort >/tmp/packages-after

# Nothing of the package: no file or directory of its own, nothing of its
# name anywhere, no record of it with dpkg, and none of the packages it
# depends on that it brought. (What those brought in turn may stay: apt
# keeps a protected package such as Debian 13's systemd, and what it needs.)
status=$(dpkg-query -W -f '${db:Status-Status}' quarvel 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "dpkg still knows quarvel: $status"
while IFS= read -r path; do
  [ "$path" != /. ] && { [ -e "$path" ] || [ -L "$path" ]; } || continue
  [ -d "$path" ] && [ ! -L "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1 && continue
  fail "$path is left after purging"
done </tmp/quarvel-paths
left=$(find / -xdev -iname '*quarvel*' -not -path '/packages/*' -not -path '/tests/*' \
  -not -path '/var/cache/apt/archives/*' -not -path '/tmp/*' 2>/dev/null || true)
[ -z "$left" ] || fail "left after purging: $left"
while IFS= read -r dependency; do
  grep -qx "$dependency" /tmp/packages-before && continue
  status=$(dpkg-query -W -f '${db:Status-Status}' "$dependency" 2>/dev/null || true)
  [ -z "$status" ] || [ "$status" = not-installed ] || fail "$dependency, installed for quarvel, is left ($status)"
done </tmp/depends
kept=$(LC_ALL=C comm -13 /tmp/packages-before /tmp/packages-after | tr '\n' ' ')
[ -z "$kept" ] || echo "kept by apt after purging: $kept"
echo "PASS: installed, showed $document, purged"
