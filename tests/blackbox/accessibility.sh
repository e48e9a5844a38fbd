#!/usr/bin/env bash
# What assistive technologies (a screen reader such as Orca) learn of the
# window, read from outside through AT-SPI, as they read it: the program runs
# on a session bus of its own, on which the accessibility bus is started.
# Usage: accessibility.sh CASE   with the variables that lib.sh names set.
set -euo pipefail

if [ -z "${QUARVEL_OWN_BUS:-}" ]; then
  QUARVEL_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
names="$(dirname "${BASH_SOURCE[0]}")/accessible_names.py"
unset NO_AT_BRIDGE

cd "$QUARVEL_STAGE"

# The names of the text controls of process $pid, "role<TAB>name" a line.
# AT-SPI's Python binding is Debian's (python3-pyatspi), for Debian's Python.
text_names() { timeout 20 /usr/bin/python3 "$names" "$pid" 2>>"$scratch/atspi" || true; }
names_are() { [ "$(text_names)" = "$1" ]; }
# Waits until the program's one text control is the view named $1.
wait_for_view_name() {
  eventually names_are "text"$'\t'"$1" ||
    fail "the text controls read '$(text_names)', expected the text view named '$1' ($(cat "$scratch/atspi"))"
}

# Opens the document $2 in window $1 with File, Open File, from the keyboard.
open_file() {
  open_file_dialog "$1"
  xdotool key ctrl+a
  xdotool type --delay 10 "$2"
  sleep 0.3
  xdotool key Return
}

case "${1:-}" in
names-the-view-after-its-document)
  # Before a document: a fixed name, in the user's language.
  while IFS='|' read -r language title name; do
    LANGUAGE= LC_ALL=$language ./quarvel 2>"$scratch/stderr" &
    pid=$!
    window_titled "$title" >/dev/null
    wait_for_view_name "$name"
    kill -TERM "$pid"
    expect_clean_exit "on a signal"
  done <<'EOF_CASES'
C.UTF-8|Quarvel|Document text
ja_JP.UTF-8|Quarvel|文書のテキスト
EOF_CASES

  # Then the name of the document shown, from the command line and from
  # the file dialog.
  ./quarvel "$QUARVEL_FIXTURES/hello.docx" 2>"$scratch/stderr" &
  pid=$!
  window=$(window_titled "$QUARVEL_FIXTURES/hello.docx")
  wait_for_view_name hello.docx
  open_file "$window" "$QUARVEL_FIXTURES/hello.pdf"
  wait_for_title "$window" "$QUARVEL_FIXTURES/hello.pdf"
  wait_for_view_name hello.pdf
  "$XCLOSE" "$window"
  expect_clean_exit "after its window was closed"
  ;;

*)
  echo "usage: $0 CASE (see the cases above)" >&2
  exit 2
  ;;
esac
echo "PASS: $1"
