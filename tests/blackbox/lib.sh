# What the black-box suites share: a scratch folder, the program's process
# and its helpers ended on every way out, and ways to find its windows and
# read what they show. Sourced by a suite, which then cds to the run folder
# and picks its case.
# Needs QUARVEL_STAGE, QUARVEL_FIXTURES, XCLOSE, HTTPSERVE and DRAGSOURCE.
: "${QUARVEL_STAGE:?}" "${QUARVEL_FIXTURES:?}" "${XCLOSE:?}" "${HTTPSERVE:?}" "${DRAGSOURCE:?}"
scratch=$(mktemp -d)
pid=
helpers=()

cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null || true; fi
  for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$scratch/stderr" ] && { echo "--- the program's standard error:" >&2; cat "$scratch/stderr" >&2; }
  exit 1
}

# Runs "$@" until it succeeds, for a minute at most, or while process $pid lives.
eventually() {
  local deadline=$((SECONDS + 60))
  until "$@"; do
    ((SECONDS < deadline)) && kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.2
  done
}

# Prints the first visible window of process $pid for which "$@ ID" succeeds.
find_window() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    "$@" "$id" && { echo "$id"; return 0; }
  done
  return 1
}

titled() { [ "$(xdotool getwindowname "$2" 2>/dev/null)" = "$1" ]; }
is_dialog() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; }
view_holds() { [[ $(view_text "$1") == *"$2"* ]]; }

# Prints the window of process $pid titled exactly $1, waiting for it.
window_titled() {
  eventually find_window titled "$1" || fail "no window titled '$1'"
}

# Prints the dialog window of process $pid, waiting for it.
dialog_window() {
  eventually find_window is_dialog || fail "no dialog appeared"
}

# Opens File, Open File of window $1 from the keyboard and leaves the
# dialog's window in $dialog, focused and ready for a path to be typed.
open_file_dialog() {
  xdotool windowfocus --sync "$1"
  xdotool key alt+f o
  dialog=$(dialog_window)
  xdotool windowfocus --sync "$dialog"
  sleep 0.5
}

# Waits until window $1 is titled $2.
wait_for_title() {
  eventually titled "$2" "$1" || fail "window title is '$(xdotool getwindowname "$1")', expected '$2'"
}

# Waits until the text view of window $1 holds $2.
wait_for_text() {
  eventually view_holds "$1" "$2" || fail "view holds '$(view_text "$1")', expected '$2' in it"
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

# An installed launcher, started from another folder on a fixture's name
# relative to there: the title is the absolute path, the view the text, and
# closing the window ends the program cleanly.
run_launcher() {
  local launcher=$1 fixture=$2 text=$3
  mkdir "$scratch/documents"
  cp "$QUARVEL_FIXTURES/$fixture" "$scratch/documents/"
  cd "$scratch/documents"
  "$launcher" "$fixture" 2>"$scratch/stderr" &
  pid=$!
  window=$(window_titled "$scratch/documents/$fixture")
  wait_for_text "$window" "$text"
  "$XCLOSE" "$window"
  expect_clean_exit "after its window was closed"
}

# Starts the openbox window manager on the display, for cases where what the
# user meets depends on one, and waits until it manages windows.
start_window_manager() {
  openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
  helpers+=($!)
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  fail "openbox did not start: $(cat "$scratch/openbox.log")"
}

# Drags from ($1, $2) on the drag source, whose output is in $scratch/drag,
# to ($3, $4) and drops there. Synthetic input can reach the source before
# it is ready for it, so the press is tried again until the source says that
# the drag began.
drag_and_drop() {
  local sourceX=$1 sourceY=$2 targetX=$3 targetY=$4 step
  drag_began() { grep -q drag-begin "$scratch/drag"; }
  for _ in 1 2 3 4 5; do
    xdotool mousemove "$sourceX" "$sourceY" mousedown 1
    for step in $(seq 10); do xdotool mousemove $((sourceX + step * 3)) $((sourceY + step * 3)); sleep 0.05; done
    for _ in $(seq 10); do drag_began && break; sleep 0.1; done
    drag_began && break
    xdotool mouseup 1
    sleep 0.5
  done
  drag_began || fail "no drag began on the source"
  sleep 0.3
  for step in $(seq 10); do
    xdotool mousemove $((sourceX + (targetX - sourceX) * step / 10)) $((sourceY + (targetY - sourceY) * step / 10))
    sleep 0.1
  done
  sleep 0.5
  xdotool mousemove $((targetX + 4)) $((targetY + 4))
  sleep 0.5
  xdotool mouseup 1
}
