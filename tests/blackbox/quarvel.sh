#!/usr/bin/env bash
# Drives the real program from outside, as a user would: it is started in its
# run folder under X, and looked at with xdotool (windows, titles, keys) and
# the clipboard (the text view's content).
# Usage: quarvel.sh CASE   with QUARVEL_STAGE, QUARVEL_FIXTURES and XCLOSE set.
set -euo pipefail

: "${QUARVEL_STAGE:?}" "${QUARVEL_FIXTURES:?}" "${XCLOSE:?}"
scratch=$(mktemp -d)
pid=

cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$scratch/stderr" ] && { echo "--- the program's standard error:" >&2; cat "$scratch/stderr" >&2; }
  exit 1
}

# Prints the window of process $pid titled exactly $1, waiting for it.
window_titled() {
  local deadline=$((SECONDS + 60)) id names
  while ((SECONDS < deadline)); do
    names=
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
      name=$(xdotool getwindowname "$id" 2>/dev/null || true)
      [ "$name" = "$1" ] && { echo "$id"; return 0; }
      names+="'$name' "
    done
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  fail "no window titled '$1'; windows: ${names:-none}"
}

# Prints the dialog window of process $pid, waiting for it.
dialog_window() {
  local deadline=$((SECONDS + 60)) id
  while ((SECONDS < deadline)); do
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
      if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
        echo "$id"
        return 0
      fi
    done
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  fail "no dialog appeared"
}

# Prints the text view's whole content, copied through the clipboard.
view_text() {
  xdotool windowfocus --sync "$1"
  xdotool key --clearmodifiers ctrl+a ctrl+c
  sleep 0.5
  xclip -o -selection clipboard
}

# Waits for process $pid to end and checks that its exit status is 0.
expect_clean_exit() {
  local deadline=$((SECONDS + 60)) status=0
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "the program did not end $1"
    sleep 0.2
  done
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "exit status $status $1"
}

cd "$QUARVEL_STAGE"

case "${1:-}" in
opens-the-command-line-document)
  # A relative path is the user's working directory's; only the first argument counts.
  relative=$(realpath --relative-to=. "$QUARVEL_FIXTURES/hello.pdf")
  ./quarvel "$relative" "$QUARVEL_FIXTURES/hello.txt" 2>"$scratch/stderr" &
  pid=$!
  window=$(window_titled "$(realpath --no-symlinks "$QUARVEL_FIXTURES/hello.pdf")")
  text=$(view_text "$window")
  [[ $text == *"Quarvel PDF fixture"* && $text == *"Second page"* ]] || fail "view holds: $text"

  # Closing the window ends the program cleanly.
  "$XCLOSE" "$window"
  expect_clean_exit "after its window was closed"
  ;;

reports-a-missing-runtime)
  mkdir "$scratch/no-java"
  JAVA_HOME="$scratch/no-java" ./quarvel 2>"$scratch/stderr" &
  pid=$!
  # GTK leaves a message box with the default caption untitled.
  window=$(dialog_window)
  grep -q "create_vm: NG" "$scratch/stderr" || fail "no create_vm: NG on standard error"
  xdotool windowfocus --sync "$window"
  xdotool key Return
  expect_clean_exit "after the message"
  ;;

*)
  echo "usage: $0 opens-the-command-line-document|reports-a-missing-runtime" >&2
  exit 2
  ;;
esac
echo "PASS: $1"
