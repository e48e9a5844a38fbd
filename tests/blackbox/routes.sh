#!/usr/bin/env bash
# The four ways a document reaches the window, as a user meets them under a
# window manager: the real program under X with openbox, driven with xdotool
# and read from the X server (cursor names, screen pixels, the view's text).
# Usage: routes.sh CASE   with the variables that lib.sh names set, and
# CURSORSHAPE and SCREENREGION. With QUARVEL_SHOTS naming a folder, the
# screen is kept there as PPM images at the moments the case looks at it.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
: "${CURSORSHAPE:?}" "${SCREENREGION:?}"
make_pdf=$(dirname "${BASH_SOURCE[0]}")/../tools/make_pdf.py

cd "$QUARVEL_STAGE"
start_window_manager

# A document long enough to take Tika a few seconds, and far longer than the
# view: its first line is "Page 1 of 2000".
long_document() {
  mkdir -p "$scratch/documents"
  python3 "$make_pdf" 2000 "$scratch/documents/long.pdf" >/dev/null
  echo "$scratch/documents/long.pdf"
}

# A quick document that fills the view with text, for the window to show
# before a dialog covers it: a dialog's pixels left on it stand out.
full_view_document() {
  mkdir -p "$scratch/documents"
  for line in $(seq 100); do
    echo "Line $line of the text shown before, long enough to fill the view from edge to edge."
  done >"$scratch/documents/before.txt"
  echo "$scratch/documents/before.txt"
}

# Starts the program on "$@" and sets window to its window once it has one.
start() {
  ./quarvel "$@" 2>"$scratch/stderr" &
  pid=$!
  window=$(eventually find_window titled_anything) || fail "no window appeared"
}
titled_anything() { ! is_dialog "$1" && [ -n "$(xdotool getwindowname "$1" 2>/dev/null)" ]; }

# Keeps the whole screen as $QUARVEL_SHOTS/$1.ppm, when asked to.
shot() {
  [ -z "${QUARVEL_SHOTS:-}" ] || take_screen "$QUARVEL_SHOTS/$1.ppm" || true
}

# Sets X, Y, WIDTH and HEIGHT to the rectangle of window $1 on the screen
# (xdotool counts a window manager's frame twice).
geometry() {
  read -r X Y WIDTH HEIGHT < <(xwininfo -id "$1" |
    awk '/Absolute upper-left [XY]:|Width:|Height:/ {printf "%s ", $NF} END {print ""}')
}

# Puts window $1 over the middle of the screen, large, so that a prompt
# centred on the screen covers part of it.
cover_the_middle() {
  xdotool windowsize --sync "$1" 800 600
  xdotool windowmove --sync "$1" 240 200
  sleep 0.5
}

# The cursor's name over the text view of window $1 and over its menu bar.
cursor_over_view() { "$CURSORSHAPE" "$1" | awk '{print $3}'; }
cursor_over_menu_bar() {
  geometry "$1"
  "$CURSORSHAPE" "$1" $((WIDTH - 30)) 8 | awk '{print $3}'
}

# The cursor names seen, (view/menu bar), each run of the same told once
# with its length.
summarise() { printf '%s\n' "$@" | uniq -c | awk '{printf "%s x%s, ", $2, $1}'; }

# Samples the cursor over window $1 while it reads, until the busy cursor has
# been seen over both the view and the menu bar, or for $2 seconds.
expect_busy_cursor() {
  local window=$1 deadline=$((SECONDS + $2)) view menu_bar seen_view= seen_menu_bar= names=()
  while ((SECONDS < deadline)); do
    view=$(cursor_over_view "$window") menu_bar=$(cursor_over_menu_bar "$window")
    names+=("$view/$menu_bar")
    [ "$view" = watch ] && seen_view=1
    [ "$menu_bar" = watch ] && seen_menu_bar=1
    if [ -n "$seen_view" ] && [ -n "$seen_menu_bar" ]; then
      shot "$case-busy"
      echo "cursors seen while it read (view/menu bar): $(summarise "${names[@]}")"
      return 0
    fi
    sleep 0.1
  done
  fail "no busy cursor over the view and the menu bar while it read; seen (view/menu bar): $(summarise "${names[@]}") with the title '$(xdotool getwindowname "$window")'"
}

# Waits until window $1 answers again: the cursor over its view is no longer
# the busy one.
wait_until_idle() {
  local deadline=$((SECONDS + 120))
  while [ "$(cursor_over_view "$1")" = watch ]; do
    ((SECONDS < deadline)) || fail "still busy after two minutes"
    sleep 0.3
  done
}

# The first lines that the view of window $1 shows at its top: a click there
# and three lines selected downwards, which scrolls nothing.
first_visible_lines() {
  xdotool mousemove --window "$1" 20 40 click 1
  sleep 0.3
  xdotool key --clearmodifiers shift+Down shift+Down shift+Down
  sleep 0.3
  xclip -o -selection primary 2>/dev/null || true
}

expect_the_start_shown() {
  shot "$case-done"
  local lines
  lines=$(first_visible_lines "$1")
  [[ $lines == *"Page 1 of 2000"* ]] ||
    fail "the view does not show the document's start; its top reads: $(echo "$lines" | head -c 200)"
}

# Takes the whole screen, as it is before a dialog opens, into the image $1.
screen_width=$(xwininfo -root | awk '/Width:/ {print $NF}')
screen_height=$(xwininfo -root | awk '/Height:/ {print $NF}')
take_screen() {
  "$SCREENREGION" 0 0 "$screen_width" "$screen_height" "$1"
}

# Sets region to the part of window $2 that dialog $1 covers. Elsewhere
# the X server itself draws what the dialog uncovers.
covered_part() {
  geometry "$2"
  local left=$X top=$Y right=$((X + WIDTH)) bottom=$((Y + HEIGHT))
  geometry "$1"
  ((X > left)) && left=$X
  ((Y > top)) && top=$Y
  ((X + WIDTH < right)) && right=$((X + WIDTH))
  ((Y + HEIGHT < bottom)) && bottom=$((Y + HEIGHT))
  ((right > left && bottom > top)) || fail "the dialog covers none of the window"
  region=("$left" "$top" $((right - left)) $((bottom - top)))
  shot "$case-dialog"
}

# Fails unless, within a few seconds of its closing while the program reads,
# no dialog of the program is on the screen and the part of the window that
# the dialog covered looks again as it did before, in the image $1 of the
# screen: the window has been drawn there again.
expect_dialog_gone() {
  local deadline=$((SECONDS + 5)) changed=
  while ((SECONDS < deadline)); do
    sleep 0.5
    if ! find_window is_dialog >/dev/null; then
      changed=$("$SCREENREGION" "${region[@]}" "$1" --differs)
      ((changed < 5)) && { shot "$case-after-dialog"; return 0; }
    fi
  done
  shot "$case-after-dialog"
  [ -n "$changed" ] || fail "the dialog is still on the screen while it reads"
  fail "$changed % of the window where the dialog was differs from before it opened: the dialog is still painted there"
}

# Drags file $2 from another program's window onto window $1 and drops it.
drop_on() {
  "$DRAGSOURCE" "$2" >"$scratch/drag" &
  helpers+=($!)
  local source_window= sourceX sourceY targetX targetY
  for _ in $(seq 100); do
    source_window=$(xdotool search --onlyvisible --name '^dragsource$' | head -1) && break
    sleep 0.1
  done
  [ -n "$source_window" ] || fail "the drag source shows no window"
  # The source sits at the screen's top left, clear of the window.
  xdotool windowmove --sync "$source_window" 0 0
  sleep 0.3
  geometry "$source_window"
  sourceX=$((X + WIDTH / 2)) sourceY=$((Y + HEIGHT / 2))
  geometry "$1"
  targetX=$((X + WIDTH / 2)) targetY=$((Y + HEIGHT / 2))

  drag_and_drop "$sourceX" "$sourceY" "$targetX" "$targetY"
}

# The file dialog of window $1: a name typed into it and opened. Typed
# while the file list has the focus, a name searches the folder shown; a
# path typed anywhere goes to the location field.
open_file_named() {
  xdotool windowfocus --sync "$1"
  take_screen "$scratch/before.ppm"
  open_file_dialog "$1"
  xdotool key ctrl+a
  xdotool type --delay 10 "$2"
  sleep 0.3
  covered_part "$dialog" "$1"
  xdotool key Return
}

# Cancels the open dialog from the keyboard: Escape leaves the location
# field first, then the dialog.
cancel_dialog() {
  local dialog
  for _ in 1 2 3; do
    dialog=$(find_window is_dialog) || break
    xdotool windowfocus --sync "$dialog"
    xdotool key Escape
    for _ in $(seq 10); do find_window is_dialog >/dev/null || break; sleep 0.1; done
  done
  ! find_window is_dialog >/dev/null || fail "the dialog does not close"
}

case=${1:-}
case "$case" in
reads-from-the-command-line-under-the-busy-cursor)
  document=$(long_document)
  start "$document"
  expect_busy_cursor "$window" 30
  wait_until_idle "$window"
  wait_for_title "$window" "$document"
  expect_the_start_shown "$window"
  ;;

reads-from-open-file-under-the-busy-cursor)
  document=$(long_document)
  start "$(full_view_document)"
  cover_the_middle "$window"
  wait_for_title "$window" "$scratch/documents/before.txt"
  open_file_named "$window" "$document"
  expect_dialog_gone "$scratch/before.ppm"
  expect_busy_cursor "$window" 30
  wait_until_idle "$window"
  wait_for_title "$window" "$document"
  expect_the_start_shown "$window"
  ;;

reads-from-open-url-under-the-busy-cursor)
  # A server that answers after a few seconds, as a slow one does.
  "$HTTPSERVE" "$(long_document)" application/pdf late >"$scratch/port" &
  helpers+=($!)
  for _ in $(seq 50); do [ -s "$scratch/port" ] && break; sleep 0.1; done
  start "$(full_view_document)"
  cover_the_middle "$window"
  wait_for_title "$window" "$scratch/documents/before.txt"
  xdotool windowfocus --sync "$window"
  take_screen "$scratch/before.ppm"
  xdotool key alt+f u
  prompt=$(dialog_window)
  url="http://127.0.0.1:$(cat "$scratch/port")/long.pdf"
  # Typed again until the prompt holds exactly the address.
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$prompt"
    xdotool key ctrl+a BackSpace
    xdotool type --delay 20 "$url"
    sleep 0.3
    xdotool key ctrl+a ctrl+c
    sleep 0.3
    [ "$(xclip -o -selection clipboard)" = "$url" ] && break
  done
  [ "$(xclip -o -selection clipboard)" = "$url" ] || fail "the prompt holds '$(xclip -o -selection clipboard)'"
  covered_part "$prompt" "$window"
  xdotool key Return
  expect_dialog_gone "$scratch/before.ppm"
  expect_busy_cursor "$window" 30
  wait_until_idle "$window"
  titled "$scratch/documents/before.txt" "$window" ||
    fail "the title changed to '$(xdotool getwindowname "$window")'"
  expect_the_start_shown "$window"
  ;;

reads-a-drop-under-the-busy-cursor)
  document=$(long_document)
  start
  cover_the_middle "$window"
  drop_on "$window" "$document"
  expect_busy_cursor "$window" 30
  wait_until_idle "$window"
  wait_for_title "$window" "$document"
  expect_the_start_shown "$window"
  ;;

open-file-starts-in-the-last-documents-folder)
  # Each folder holds a file named "here.txt" whose text names the folder: a
  # bare name typed into the dialog is taken from the folder it shows.
  for folder in home first dropped chosen; do
    mkdir -p "$scratch/$folder"
    echo "Quarvel in the $folder folder" >"$scratch/$folder/here.txt"
    cp "$QUARVEL_FIXTURES/hello.txt" "$scratch/$folder/"
  done
  export HOME=$scratch/home
  start
  cover_the_middle "$window"

  # Enter at once opens nothing: no file is chosen beforehand.
  xdotool windowfocus --sync "$window"
  xdotool key alt+f o
  dialog=$(dialog_window)
  xdotool windowfocus --sync "$dialog"
  sleep 1
  xdotool key Return
  for _ in $(seq 25); do
    titled Quarvel "$window" || fail "Enter in the dialog opened '$(xdotool getwindowname "$window")'"
    sleep 0.2
  done
  cancel_dialog

  # Before any document: the home folder.
  open_file_named "$window" here.txt
  wait_for_title "$window" "$scratch/home/here.txt"

  # Where each route left a document, the dialog starts.
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  start "$scratch/first/hello.txt"
  cover_the_middle "$window"
  wait_for_title "$window" "$scratch/first/hello.txt"
  open_file_named "$window" here.txt
  wait_for_title "$window" "$scratch/first/here.txt"

  drop_on "$window" "$scratch/dropped/hello.txt"
  wait_for_title "$window" "$scratch/dropped/hello.txt"
  open_file_named "$window" here.txt
  wait_for_title "$window" "$scratch/dropped/here.txt"

  open_file_named "$window" "$scratch/chosen/hello.txt"
  wait_for_title "$window" "$scratch/chosen/hello.txt"
  open_file_named "$window" here.txt
  wait_for_title "$window" "$scratch/chosen/here.txt"
  ;;

open-file-opens-on-the-first-enter)
  # A path typed at full speed (the last one pasted), and Enter at once,
  # five times over: each first Enter opens the path. Between two, a Cancel,
  # which leaves the next opening as the first was.
  mkdir -p "$scratch/documents"
  start
  cover_the_middle "$window"
  opened=0
  for round in 1 2 3 4 5; do
    document=$scratch/documents/first-enter-$round.txt
    echo "Quarvel, opened on the first Enter, round $round" >"$document"
    xdotool windowfocus --sync "$window"
    xdotool key alt+f o
    dialog=$(dialog_window)
    xdotool windowfocus --sync "$dialog"
    if ((round == 3)); then
      cancel_dialog
      xdotool windowfocus --sync "$window"
      xdotool key alt+f o
      dialog=$(dialog_window)
      xdotool windowfocus --sync "$dialog"
    fi
    if ((round == 5)); then
      # xclip serves the clipboard until it is ended with the case.
      printf %s "$document" >"$scratch/pasted"
      xclip -quiet -selection clipboard "$scratch/pasted" >/dev/null 2>&1 &
      helpers+=($!)
      sleep 0.3
      xdotool key ctrl+v Return
    else
      xdotool type --delay 0 "$document"
      xdotool key Return
    fi
    for _ in $(seq 50); do titled "$document" "$window" && break; sleep 0.1; done
    if titled "$document" "$window"; then
      opened=$((opened + 1))
    else
      echo "round $round: the first Enter did not open '$document'"
      cancel_dialog
    fi
  done
  echo "the first Enter opened the path $opened times of 5"
  ((opened == 5)) || fail "the first Enter opened the path only $opened times of 5"
  ;;

open-file-opens-no-unseen-row-after-escape)
  # Escape closes the location field, and leaves the focus on the list's
  # first row with no row chosen: Enter opens nothing unseen. It chooses
  # that row, and the next Enter opens it.
  mkdir -p "$scratch/home"
  echo "Quarvel, the first row" >"$scratch/home/a.txt"
  echo "Quarvel, the second row" >"$scratch/home/b.txt"
  export HOME=$scratch/home
  start
  xdotool windowfocus --sync "$window"
  xdotool key alt+f o
  dialog=$(dialog_window)
  xdotool windowfocus --sync "$dialog"
  sleep 1
  xdotool key Escape
  sleep 0.5
  find_window is_dialog >/dev/null || fail "the first Escape closed the dialog"
  xdotool key Return
  for _ in $(seq 25); do
    titled Quarvel "$window" ||
      fail "Enter after Escape opened '$(xdotool getwindowname "$window")', a row not shown as chosen"
    sleep 0.2
  done
  dialog=$(dialog_window)
  xdotool windowfocus --sync "$dialog"
  xdotool key Return
  wait_for_title "$window" "$scratch/home/a.txt"
  ;;

*)
  echo "usage: $0 CASE (see the cases above)" >&2
  exit 2
  ;;
esac
echo "PASS: $1"
