#!/usr/bin/env bash
# Where the program takes its window icon from: its own folder, never the
# folder it is started from (where "Open with" and a terminal start it), so
# that no message box greets a user elsewhere and no icon planted there
# reaches the toolkit's decoder. An icon file in its own folder that is
# missing or cannot be read leaves the window without an icon, with one line
# on standard error and no dialog.
# Usage: icon.sh CASE   with the variables that lib.sh names set.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# make_icon KIND FILE: writes an icon file of that kind.
#   zero-width  an icon whose one image says it is 0 pixels wide: the
#               toolkit's decoder makes no image of it and stops at its
#               assertion "invalid image", in a dialog that waits
#   truncated   the program's own icon cut short inside its first image
#   many-entries an icon that lists 65,535 images, none of them in the file:
#               the toolkit reads its whole list again for each image of a
#               set of icons (some 64 GB of reading)
#   not-an-icon text
#   empty       no bytes at all
make_icon() {
  case $1 in
  zero-width)
    python3 - "$2" <<'PY'
import struct, sys
pixels = b'\0' * (16 * 16 * 4 + 16 * 4)
header = struct.pack('<IiiHHIIiiII', 40, 0, 32, 1, 32, 0, len(pixels), 0, 0, 0, 0)
image = header + pixels
with open(sys.argv[1], 'wb') as icon:
    icon.write(struct.pack('<HHH', 0, 1, 1))
    icon.write(struct.pack('<BBBBHHII', 16, 16, 0, 0, 1, 32, len(image), 22))
    icon.write(image)
PY
    ;;
  many-entries)
    python3 - "$2" <<'PY'
import struct, sys
with open(sys.argv[1], 'wb') as icon:
    icon.write(struct.pack('<HHH', 0, 1, 65535))
    icon.write(struct.pack('<BBBBHHII', 16, 16, 0, 0, 1, 32, 1128, 1 << 30) * 65535)
PY
    ;;
  truncated) head -c 1000 "$QUARVEL_STAGE/Quarvel.ico" >"$2" ;;
  not-an-icon) echo 'not an icon' >"$2" ;;
  empty) : >"$2" ;;
  esac
}

# has_icon WINDOW: whether the window manager is given an icon for it.
has_icon() { xprop -len 16 -id "$1" _NET_WM_ICON 2>/dev/null | grep -q '_NET_WM_ICON(CARDINAL) = '; }

# expect_no_dialog: no dialog of the program's comes up within 3 seconds.
expect_no_dialog() {
  for _ in $(seq 15); do
    ! find_window is_dialog >/dev/null || fail "a dialog appeared: '$(xdotool getwindowname "$(find_window is_dialog)")'"
    sleep 0.2
  done
}

case "${1:-}" in
takes-the-icon-from-its-own-folder)
  # Started from a folder that holds an icon file of its own, which would
  # stop the program in the toolkit's assertion dialog, with a document
  # there as its argument, as "Open with" starts it.
  mkdir "$scratch/elsewhere"
  make_icon zero-width "$scratch/elsewhere/Quarvel.ico"
  cp "$QUARVEL_FIXTURES/hello.txt" "$scratch/elsewhere/"
  cd "$scratch/elsewhere"
  "$QUARVEL_STAGE/quarvel" hello.txt 2>"$scratch/stderr" &
  pid=$!
  window=$(window_titled "$scratch/elsewhere/hello.txt")
  expect_no_dialog
  wait_for_text "$window" "Quarvel plain fixture"
  has_icon "$window" || fail "the window has no icon"
  ! grep -qi icon "$scratch/stderr" || fail "a complaint about the icon on standard error"
  "$XCLOSE" "$window"
  expect_clean_exit "after its window was closed"
  ;;

starts-without-an-icon-it-cannot-read)
  # The program in a folder of its own, whose icon file is missing or cannot
  # be read, started from another folder.
  mkdir -p "$scratch/program" "$scratch/elsewhere"
  cp "$QUARVEL_STAGE/quarvel" "$scratch/program/"
  ln -s "$QUARVEL_STAGE/tika-app-1.4.jar" "$scratch/program/tika-app-1.4.jar"
  cd "$scratch/elsewhere"
  for kind in missing empty zero-width truncated not-an-icon many-entries; do
    rm -f "$scratch/program/Quarvel.ico"
    [ "$kind" = missing ] || make_icon "$kind" "$scratch/program/Quarvel.ico"
    "$scratch/program/quarvel" 2>"$scratch/stderr" &
    pid=$!
    window=$(window_titled Quarvel)
    expect_no_dialog
    ! has_icon "$window" || fail "the window has an icon ($kind)"
    lines=$(grep -c . "$scratch/stderr" || true)
    [ "$lines" = 1 ] && grep -qF "$scratch/program/Quarvel.ico" "$scratch/stderr" ||
      fail "standard error should be one line naming the icon file ($kind)"
    "$XCLOSE" "$window"
    expect_clean_exit "after its window was closed ($kind)"
  done
  ;;

the-about-box-opens-without-an-icon-it-cannot-read)
  # The program in a folder of its own, with an icon file that the toolkit
  # would read for minutes as a set of icons: the About box opens at once,
  # and closes.
  mkdir -p "$scratch/program"
  cp "$QUARVEL_STAGE/quarvel" "$scratch/program/"
  ln -s "$QUARVEL_STAGE/tika-app-1.4.jar" "$scratch/program/tika-app-1.4.jar"
  make_icon many-entries "$scratch/program/Quarvel.ico"
  "$scratch/program/quarvel" 2>"$scratch/stderr" &
  pid=$!
  window=$(window_titled Quarvel)
  xdotool windowfocus --sync "$window"
  xdotool key --delay 200 alt+h a
  dialog=
  for _ in $(seq 50); do
    dialog=$(find_window is_dialog) && break
    sleep 0.2
  done
  [ -n "$dialog" ] || fail "no About box within 10 seconds"
  xdotool windowfocus --sync "$dialog"
  xdotool key Escape
  for _ in $(seq 50); do find_window is_dialog >/dev/null || break; sleep 0.1; done
  ! find_window is_dialog >/dev/null || fail "the About box did not close"
  "$XCLOSE" "$window"
  expect_clean_exit "after its window was closed"
  ;;

*)
  echo "usage: $0 CASE (see the cases above)" >&2
  exit 2
  ;;
esac
echo "PASS: $1"
