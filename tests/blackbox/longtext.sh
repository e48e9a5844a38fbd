#!/usr/bin/env bash
# The window with the longest texts it shows: a text cut at 10 million
# characters and a 2,000-page PDF, driven as a user drives it under a window
# manager. Closing it, by its close button or a signal, takes the window off
# the screen at once and ends the program within seconds, leaving nothing
# behind, however long the text it shows. Every action in the view answers
# at once, even while the view still lays the text out.
# Usage: longtext.sh CASE   with the variables that lib.sh names set, and
# WMPING.
#   ends-soon-after-close-on-TEXT   the close button, right after TEXT shows
#   ends-soon-after-term-on-TEXT    SIGTERM, likewise
#   shows-the-end-after-ctrl-end-on-TEXT     Ctrl+End right after a resize
#   shows-the-start-after-ctrl-home-on-TEXT  Ctrl+Home right after a resize
#   keeps-the-place-after-select-all-on-TEXT  Ctrl+End, then Ctrl+A, Ctrl+C
#                                   and a resize: the view stays at the end
#   answers-after-each-action-on-TEXT   keys, typing and resizes, one after
#                                   the other as soon as the window answers
#   copies-the-whole-text-while-it-arrives   Ctrl+A, Ctrl+C right after the
#                                   first text of 10 million characters of
#                                   lines put the whole text on the clipboard
#                                   and in the primary selection
#   keeps-typed-text-after-the-text-while-it-arrives   Ctrl+End and typing
#                                   right after the first text: the typed
#                                   text ends the whole text
#   deletes-at-the-end-of-the-text-while-it-arrives   Ctrl+End, three
#                                   Backspaces and a Delete right after the
#                                   first text: the whole text without its
#                                   last three characters
#   shows-the-end-after-ctrl-end-while-it-arrives   Ctrl+End right after
#                                   the first text: once all is in, the view
#                                   shows the text's end
#   (all four: the pointer over the view is the background one while the text
#   arrives, and the view's own once it has)
#   TEXT: long-text (12 MB without a line break, cut at 10 M characters) or
#   long-pdf (2,000 pages of ordinary lines)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
: "${WMPING:?}" "${CURSORSHAPE:?}"
tools=$(dirname "${BASH_SOURCE[0]}")/../tools

# How soon the window must leave the screen, and the process end, once it is
# asked to close: "at once" and "within a second or two", with room for a
# loaded machine.
readonly GONE_SECONDS=2
readonly ENDED_SECONDS=10
# How soon the window must answer after each action: a desktop offers to
# kill a window that has not answered for five seconds.
readonly ANSWER_SECONDS=5

cd "$QUARVEL_STAGE"
mkdir "$scratch/tmp" "$scratch/documents"
export TMPDIR=$scratch/tmp
user=$(id -un)

# Writes the document named $1 and prints its path.
make_document() {
  case $1 in
  long-text)
    python3 "$tools/make_long_text.py" one-line 12000000 "$scratch/documents/long.txt"
    echo "$scratch/documents/long.txt"
    ;;
  long-pdf)
    python3 "$tools/make_pdf.py" 2000 "$scratch/documents/long.pdf" >/dev/null
    echo "$scratch/documents/long.pdf"
    ;;
  lines)
    python3 "$tools/make_long_text.py" lines 10000000 "$scratch/documents/lines.txt"
    echo "$scratch/documents/lines.txt"
    ;;
  *) fail "no such text: $1" ;;
  esac
}

# Starts the program on $1 and waits until its window shows the text: the
# title is the path, and the window answers again, which it does only once
# the text is in the view.
show() {
  env --default-signal=TERM,INT,HUP ./quarvel "$1" >"$scratch/stdout" 2>"$scratch/stderr" &
  pid=$!
  window=$(window_titled "$1")
  "$WMPING" "$window" 120 >/dev/null || fail "the window did not answer after the text was shown"
}

# Waits until the view has all of its text laid out: the GUI thread has used
# no CPU for two seconds.
wait_until_laid_out() {
  local quiet=0 last now deadline=$((SECONDS + 240))
  last=$(awk '{ print $14 + $15 }' "/proc/$pid/task/$pid/stat")
  while ((quiet < 4)); do
    ((SECONDS < deadline)) || fail "the window never went quiet"
    sleep 0.5
    now=$(awk '{ print $14 + $15 }' "/proc/$pid/task/$pid/stat")
    if ((now - last <= 1)); then quiet=$((quiet + 1)); else quiet=0; fi
    last=$now
  done
}

# How many characters lie between the view's top row ($1 = start) or its
# bottom row ($1 = end) and that end of the text: a click on the row, then
# the selection to the text's start or end, read back (a million at most).
characters_to() {
  local y
  eval "$(xdotool getwindowgeometry --shell "$window")"
  if [ "$1" = start ]; then y=45; else y=$((HEIGHT - 12)); fi
  xdotool mousemove --window "$window" 20 "$y" click 1
  sleep 0.3
  if [ "$1" = start ]; then xdotool key --clearmodifiers shift+ctrl+Home; else xdotool key --clearmodifiers shift+ctrl+End; fi
  sleep 0.5
  # xclip ends on a broken pipe when the selection is longer.
  { xclip -o -selection primary 2>/dev/null || true; } | head -c 1000000 | wc -c
}

# Fails unless the view shows the text's $1 (start or end) $2 seconds on:
# the text's end on its bottom row or its start on its top row, give or take
# a few rows; or, with $3, no more than $3 characters away.
expect_shown() {
  local characters
  sleep "$2"
  characters=$(characters_to "$1")
  ((characters <= ${3:-2000})) ||
    fail "the view does not show the text's $1: $characters characters or more lie between its $( [ "$1" = start ] && echo top || echo bottom) row and the $1"
  echo "the view shows the text's $1 ($characters characters from the row)"
}

resize() { xdotool windowsize --sync "$window" "$1" "$2"; }

# The name of the pointer's cursor over the middle of the view.
pointer_over_view() { "$CURSORSHAPE" "$window" | awk '{print $3}'; }

# Fails unless the X selection $1 (clipboard or primary) holds the file $2.
expect_selection_holds() {
  xclip -o -selection "$1" >"$scratch/$1"
  cmp -s "$2" "$scratch/$1" ||
    fail "the $1 holds $(wc -c <"$scratch/$1") bytes, not the $(wc -c <"$2") expected; they differ from $({ cmp "$2" "$scratch/$1" 2>&1 || true; } | grep -o 'byte [0-9]*' || echo 'the end of the shorter')"
  echo "the $1 holds the $(wc -c <"$scratch/$1") bytes expected"
}

visible() { xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; }

case "${1:-}" in
ends-soon-after-close-on-* | ends-soon-after-term-on-*)
  how=${1#ends-soon-after-}
  text=${how#*-on-}
  how=${how%%-on-*}
  start_window_manager
  document=$(make_document "$text")
  find "$QUARVEL_STAGE" "$TMPDIR" -mindepth 1 -print | sort >"$scratch/before"
  show "$document"
  ended=$pid
  if [ "$how" = close ]; then "$XCLOSE" "$window"; else kill -TERM "$pid"; fi
  asked=$(date +%s%N)
  elapsed() { echo $((($(date +%s%N) - asked) / 1000000)); }
  while visible; do
    (($(elapsed) <= GONE_SECONDS * 1000)) || fail "the window was still on the screen ${GONE_SECONDS} s after it was asked to close"
    sleep 0.05
  done
  gone=$(elapsed)
  while kill -0 "$pid" 2>/dev/null; do
    (($(elapsed) <= ENDED_SECONDS * 1000)) || fail "still running ${ENDED_SECONDS} s after it was asked to close"
    sleep 0.05
  done
  echo "the window left the screen after $gone ms, the program ended after $(elapsed) ms"
  expect_clean_exit "after it was asked to close"
  # The Java VM was destroyed and its temporary folder removed.
  [ ! -e "/tmp/hsperfdata_$user/$ended" ] || fail "the VM left /tmp/hsperfdata_$user/$ended"
  find "$QUARVEL_STAGE" "$TMPDIR" -mindepth 1 -print | sort >"$scratch/after"
  diff "$scratch/before" "$scratch/after" >"$scratch/new" ||
    fail "the program left files: $(grep '^>' "$scratch/new" | tr '\n' ' ')"
  ;;

shows-the-end-after-ctrl-end-on-* | shows-the-start-after-ctrl-home-on-*)
  text=${1#*-on-}
  start_window_manager
  show "$(make_document "$text")"
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool windowfocus --sync "$window"
  wait_until_laid_out
  # A resize makes the view lay its whole text out again, and the action
  # comes while it does.
  case $1 in
  shows-the-end-*)
    resize 700 500
    xdotool key --clearmodifiers ctrl+End
    expect_shown end 5
    ;;
  shows-the-start-*)
    xdotool key --clearmodifiers ctrl+End
    sleep 1
    resize 700 500
    xdotool key --clearmodifiers ctrl+Home
    expect_shown start 5
    ;;
  esac
  ;;

keeps-the-place-after-select-all-on-*)
  # Select All puts the caret at the text's start, but the reader is at the
  # end: a selection is no move of theirs.
  start_window_manager
  show "$(make_document "${1#keeps-the-place-after-select-all-on-}")"
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool windowfocus --sync "$window"
  wait_until_laid_out
  xdotool key --clearmodifiers ctrl+End
  sleep 1
  xdotool key --clearmodifiers ctrl+a ctrl+c
  sleep 0.5
  resize 700 500
  expect_shown end 5
  ;;

answers-after-each-action-on-*)
  start_window_manager
  show "$(make_document "${1#answers-after-each-action-on-}")"
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool windowfocus --sync "$window"
  # Each action comes as soon as the window has answered the one before.
  for action in ctrl+End type resize ctrl+Home Next resize ctrl+End shift+ctrl+Home; do
    case $action in
    type) xdotool type --delay 30 "abc" ;;
    resize) ((${resized:=0} % 2 == 0)) && xdotool windowsize --sync "$window" 700 500 ||
      xdotool windowsize --sync "$window" 450 350; resized=$((resized + 1)) ;;
    *) xdotool key --clearmodifiers "$action" ;;
    esac
    ms=$("$WMPING" "$window" "$ANSWER_SECONDS") ||
      fail "the window did not answer within ${ANSWER_SECONDS} s after $action"
    echo "$action: answered after $ms ms"
  done
  ;;

copies-the-whole-text-while-it-arrives | keeps-typed-text-after-the-text-while-it-arrives | \
  deletes-at-the-end-of-the-text-while-it-arrives | shows-the-end-after-ctrl-end-while-it-arrives)
  start_window_manager
  document=$(make_document lines)
  show "$document"
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool windowfocus --sync "$window"
  [ "$(pointer_over_view)" = progress ] ||
    fail "the pointer over the view is '$(pointer_over_view)' while the text arrives"
  # The keys, and the whole text expected afterwards.
  case $1 in
  copies-*)
    xdotool key --clearmodifiers ctrl+a ctrl+c
    cp "$document" "$scratch/expected"
    ;;
  keeps-typed-*)
    xdotool key --clearmodifiers ctrl+End
    xdotool type --delay 30 "QQQ"
    { cat "$document"; printf QQQ; } >"$scratch/expected"
    ;;
  deletes-*)
    xdotool key --clearmodifiers ctrl+End BackSpace Delete BackSpace BackSpace
    head -c -3 "$document" >"$scratch/expected"
    ;;
  shows-the-end-*)
    xdotool key --clearmodifiers ctrl+End
    ;;
  esac
  "$WMPING" "$window" "$ANSWER_SECONDS" >/dev/null || fail "the window did not answer after the keys"
  [ "$(pointer_over_view)" = progress ] || fail "the text had all arrived before the keys had been answered"
  case $1 in
  copies-*)
    # The primary selection (a middle-click paste) holds the selection too.
    expect_selection_holds primary "$scratch/expected"
    expect_selection_holds clipboard "$scratch/expected"
    ;;
  shows-the-end-*)
    # The view follows the caret to the text's end, where it stays.
    wait_until_laid_out
    expect_shown end 0
    ;;
  *)
    wait_until_laid_out
    xdotool key --clearmodifiers ctrl+a ctrl+c
    # The clipboard is the window's once it answers again.
    "$WMPING" "$window" "$ANSWER_SECONDS" >/dev/null || fail "the window did not answer after the copy"
    expect_selection_holds clipboard "$scratch/expected"
    ;;
  esac
  wait_until_laid_out
  shape=$(pointer_over_view)
  [ "$shape" = text ] || [ "$shape" = xterm ] || fail "the pointer over the view is '$shape' once the text has arrived"
  ;;

*)
  echo "usage: $0 CASE (see the cases above)" >&2
  exit 2
  ;;
esac
echo "PASS: $1"
