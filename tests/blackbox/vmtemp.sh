#!/usr/bin/env bash
# The VM's temporary folder, seen from outside: each run of the program makes
# one under $TMPDIR, holding a lock with the process's id; File, Close and
# closing the window remove it, and a run killed outright leaves it for the
# next start to remove, which leaves the folder of a running one alone.
# Usage: vmtemp.sh CASE   with the variables that lib.sh names set, and
# QUARVEL_PYTHON and QUARVEL_MAKE_NESTED_ZIP.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
: "${QUARVEL_PYTHON:?}" "${QUARVEL_MAKE_NESTED_ZIP:?}"

cd "$QUARVEL_STAGE"
export TMPDIR=$scratch/tmp
mkdir "$TMPDIR"

# Prints the temporary folder of process $1, waiting for it.
folder_of() {
  local lock
  for _ in $(seq 300); do
    for lock in "$TMPDIR"/quarvel-vm-*/quarvel.lock; do
      [ -f "$lock" ] && [ "$(cat "$lock")" = "$1" ] && { dirname "$lock"; return 0; }
    done
    kill -0 "$1" 2>/dev/null || break
    sleep 0.2
  done
  fail "process $1 made no temporary folder under $TMPDIR: $(ls -A "$TMPDIR")"
}

# Whether folder $1 holds a file of the VM's with something in it.
holds_a_copy() { find "$1" -type f ! -name quarvel.lock -size +0 | grep -q .; }

case "${1:-}" in
removes-what-a-killed-run-left)
  # A ZIP of a few megabytes whose entry Tika copies whole into the folder.
  "$QUARVEL_PYTHON" "$QUARVEL_MAKE_NESTED_ZIP" 1536 "$scratch/nested.zip"
  echo "another program's" >"$TMPDIR/quarvel-vm-notes"

  # A run that stays up, with its window: its folder must outlive the others' starts.
  ./quarvel 2>"$scratch/stderr" &
  pid=$!
  running=$pid
  window=$(window_titled Quarvel)
  running_folder=$(folder_of "$running")

  # A run killed outright while Tika copies the entry.
  ./quarvel "$scratch/nested.zip" 2>"$scratch/killed-stderr" &
  killed=$!
  helpers+=("$killed")
  killed_folder=$(folder_of "$killed")
  for _ in $(seq 300); do holds_a_copy "$killed_folder" && break; sleep 0.1; done
  holds_a_copy "$killed_folder" || fail "the killed run copied nothing into $killed_folder"
  kill -KILL "$killed"
  wait "$killed" 2>/dev/null || true
  [ -d "$killed_folder" ] || fail "the folder went with the killed process already"

  # The next start removes the killed run's folder, and only that.
  ./quarvel 2>"$scratch/next-stderr" &
  next=$!
  helpers+=("$next")
  pid=$next
  next_window=$(window_titled Quarvel)
  next_folder=$(folder_of "$next")
  [ ! -e "$killed_folder" ] || fail "the killed run's folder is still there: $(ls -A "$killed_folder")"
  [ -f "$running_folder/quarvel.lock" ] || fail "the running program's folder was touched"
  [ -f "$TMPDIR/quarvel-vm-notes" ] || fail "a file of another program was removed"

  # Closing the window, and File, Close, each take their folder with them.
  "$XCLOSE" "$next_window"
  expect_clean_exit "after its window was closed"
  [ ! -e "$next_folder" ] || fail "closing the window left $next_folder"
  pid=$running
  xdotool windowfocus --sync "$window"
  xdotool key alt+f c
  expect_clean_exit "after File, Close"
  [ ! -e "$running_folder" ] || fail "File, Close left $running_folder"
  # Nor the VM's file of counters, which it removes only in its own teardown.
  [ ! -e "/tmp/hsperfdata_$(id -un)/$running" ] || fail "File, Close left /tmp/hsperfdata_$(id -un)/$running"
  [ "$(ls -A "$TMPDIR")" = quarvel-vm-notes ] || fail "left in $TMPDIR: $(ls -A "$TMPDIR")"
  ;;

*)
  echo "unknown case: ${1:-}" >&2
  exit 2
  ;;
esac
