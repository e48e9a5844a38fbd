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
#   shared-png  256 images that all name one PNG of 2000 x 2000 pixels, which
#               the decoder would decode once for each (minutes)
#   huge-png    one PNG of 8000 x 8000 pixels, whose list says 256 x 256:
#               the decoder believes the PNG (a minute, most of a gigabyte)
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
  shared-png | huge-png)
    python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
kind, path = sys.argv[1], sys.argv[2]
side = 2000 if kind == 'shared-png' else 8000
def chunk(name, data):
    return struct.pack('>I', len(data)) + name + data + struct.pack('>I', zlib.crc32(name + data))
rows = zlib.compressobj(9)
pixels = b''.join(rows.compress(b'\0' + b'\0' * 4 * side) for _ in range(side)) + rows.flush()
png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 6, 0, 0, 0))
       + chunk(b'IDAT', pixels) + chunk(b'IEND', b''))
count = 256 if kind == 'shared-png' else 1
offset = 6 + 16 * count
with open(path, 'wb') as icon:
    icon.write(struct.pack('<HHH', 0, 1, count))
    icon.write(struct.pack('<BBBBHHII', 0, 0, 0, 0, 1, 32, len(png), offset) * count)
    icon.write(png)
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
  for kind in missing empty zero-width truncated not-an-icon many-entries shared-png huge-png; do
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
  # would read for minutes as a set of icons, or whose images are far larger
  # than an icon's: the window and the About box open, and close.
  mkdir -p "$scratch/program"
  cp "$QUARVEL_STAGE/quarvel" "$scratch/program/"
  ln -s "$QUARVEL_STAGE/tika-app-1.4.jar" "$scratch/program/tika-app-1.4.jar"
  for kind in many-entries shared-png huge-png; do
    make_icon "$kind" "$scratch/program/Quarvel.ico"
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
    [ -n "$dialog" ] || fail "no About box within 10 seconds ($kind)"
    xdotool windowfocus --sync "$dialog"
    xdotool key Escape
    for _ in $(seq 50); do find_window is_dialog >/dev/null || break; sleep 0.1; done
    ! find_window is_dialog >/dev/null || fail "the About box did not close ($kind)"
    "$XCLOSE" "$window"
    expect_clean_exit "after its window was closed ($kind)"
  done
  ;;

*)
  echo "usage: $0 CASE (see the cases above)" >&2
  exit 2
  ;;
esac
echo "PASS: $1"
