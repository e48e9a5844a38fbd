#!/usr/bin/env bash
# How soon the window answers after each action in its text view, on texts
# of 10 million characters, measured from outside as a window manager
# measures it: by _NET_WM_PING (tests/tools/wmping.cpp), under Xvfb with
# openbox. Each action follows the one before after about a second, as a
# user's would, whatever the view still does in the background; after the
# last, the script waits until the GUI thread has been quiet for a while.
# Before that, each text's arrival: from the start to the whole text in the
# view and laid out (the process quiet), in wall time and the process's CPU
# time, in turn with GTK's text view alone given the same text at once
# (bench/bare_view.cpp) and, with --before, an earlier build.
# Prints Markdown tables and puts them into bench/results.md, in place of its
# section "The view's answers". Not part of ./test.sh; nothing is asserted.
#
# Usage: bench/view.sh [--before RUN_FOLDER] [--repeats N] [RUN_FOLDER]
#   RUN_FOLDER  the folder holding the program to measure (build/stage by
#               default); --before, an earlier build's, measured in turn in
#               the arrival (bench/run.sh --before COMMIT leaves one in
#               build/bench/before/stage); --repeats, arrivals of each (3).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

if [ -z "${QUARVEL_VIEW_BENCH_DISPLAY:-}" ]; then
  # What the tests use: the window manager, xdotool, the virtual display.
  command -v xvfb-run openbox xdotool >/dev/null || scripts/setup.sh --test >/dev/null
  [ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --parallel 2 --target quarvel stage wmping bench_bare_view >/dev/null
  export QUARVEL_VIEW_BENCH_DISPLAY=1
  exec xvfb-run -a --server-args="-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

before=
repeats=3
while [ $# -gt 0 ]; do
  case $1 in
  --before) before=$(cd "${2:?--before needs a run folder}" && pwd); shift 2 ;;
  --repeats) repeats=${2:?--repeats needs a number}; shift 2 ;;
  *) break ;;
  esac
done
stage=$(cd "${1:-build/stage}" && pwd)
wmping=$root/build/tests/tools/wmping
bare_view=$root/build/bench/bench_bare_view
scratch=$(mktemp -d)
pid=
cleanup() {
  [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true
  [ -z "${openbox:-}" ] || kill "$openbox" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

openbox --sm-disable >/dev/null 2>&1 &
openbox=$!
sleep 1

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# CPU ticks (hundredths of a second) of the GUI thread.
gui_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/task/$pid/stat"; }
# The answer to one ping in ms, or "none" after five minutes.
answer() { "$wmping" "$window" 300 || echo none; }

# Runs one action ("$@") and prints "WORST_MS CPU_S": the slowest answer of
# two pings, half a second apart, after it, and the GUI thread's CPU seconds
# meanwhile.
act() {
  local before worst=0 ms
  before=$(gui_ticks)
  "$@"
  for _ in 1 2; do
    ms=$(answer)
    [ "$ms" = none ] && { worst=none; break; }
    ((ms > worst)) && worst=$ms
    sleep 0.5
  done
  echo "$worst $(awk -v t=$(($(gui_ticks) - before)) 'BEGIN { printf "%.1f", t / 100 }')"
}

# The process's CPU ticks, all its threads.
process_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

# Waits until the counter of ticks "$1" (gui_ticks, process_ticks) has not
# moved for two seconds and prints "MS TICKS": the clock (now_ms) when it
# went quiet, and the counter then.
quiet_at() {
  local last now quiet=0
  last=$($1)
  while ((quiet < 4)); do
    sleep 0.5
    now=$($1)
    if ((now - last <= 1)); then quiet=$((quiet + 1)); else quiet=0; fi
    last=$now
  done
  echo "$(($(now_ms) - 2000)) $now"
}

# Prints "S CPU_S" for S milliseconds and CPU_TICKS hundredths of a second.
seconds() { awk -v ms="$1" -v t="$2" 'BEGIN { printf "%.1f %.1f\n", ms / 1000, t / 100 }'; }

# Waits until the GUI thread has used no CPU for two seconds and prints how
# long that took and the CPU seconds it used meanwhile.
settle() {
  local start before at now
  start=$(now_ms) before=$(gui_ticks)
  read -r at now < <(quiet_at gui_ticks)
  seconds $((at - start)) $((now - before))
}

# Runs "$@" (its last argument the text) and prints "WALL_S CPU_S": from its
# start until the process had been quiet for two seconds (not counted), and
# its CPU seconds by then. Its window carries the text's path as its title
# once it has it.
arrival() {
  local document=${*: -1} start at now
  start=$(now_ms)
  "$@" 2>/dev/null &
  pid=$!
  until xdotool search --onlyvisible --pid "$pid" --name "^$document\$" >/dev/null 2>&1; do
    kill -0 "$pid" || { echo "view.sh: $1 ended before its window came" >&2; exit 1; }
    sleep 0.1
  done
  read -r at now < <(quiet_at process_ticks)
  seconds $((at - start)) "$now"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# Medians of a list of "WALL CPU" lines, as "WALL s, CPU s".
medians() {
  sort -n -k1,1 <<<"$1" | awk '{ w[NR] = $1 } END { printf "%s s, ", w[int((NR + 1) / 2)] }'
  sort -n -k2,2 <<<"$1" | awk '{ c[NR] = $2 } END { printf "%s CPU s", c[int((NR + 1) / 2)] }'
}

actions=(ctrl+End type resize ctrl+Home Page_Down select scroll resize ctrl+End)
do_action() {
  case $1 in
  ctrl+End | ctrl+Home | Page_Down) xdotool key --clearmodifiers "$1" ;;
  type) xdotool type --delay 30 "abc" ;;
  select) xdotool key --clearmodifiers shift+ctrl+End ;;
  scroll) xdotool mousemove --window "$window" 150 150 click --repeat 5 5 ;;
  resize)
    if ((resized++ % 2 == 0)); then xdotool windowsize --sync "$window" 700 500; else xdotool windowsize --sync "$window" 450 350; fi
    ;;
  esac
}

python3 tests/tools/make_long_text.py one-line 12000000 "$scratch/one-line.txt"
python3 tests/tools/make_long_text.py long-lines 10000000 "$scratch/long-lines.txt"
python3 tests/tools/make_long_text.py lines 10000000 "$scratch/lines.txt"

# Each text's arrival, the builds in turn.
arrival_rows=()
cd "$stage"
for text in one-line long-lines lines; do
  document=$scratch/$text.txt
  ours="" earlier="" bare=""
  for _ in $(seq "$repeats"); do
    ours+="$(arrival ./quarvel "$document")"$'\n'
    if [ -n "$before" ]; then
      earlier+="$(cd "$before" && arrival ./quarvel "$document")"$'\n'
    fi
    bare+="$(arrival "$bare_view" "$document")"$'\n'
  done
  row="| $text | $(medians "${ours%$'\n'}") |"
  [ -z "$before" ] || row+=" $(medians "${earlier%$'\n'}") |"
  row+=" $(medians "${bare%$'\n'}") |"
  arrival_rows+=("$row")
  echo "$row" >&2
done
cd "$root"

header="| Text | Shown (s) |"
rule="|---|---:|"
for action in "${actions[@]}"; do header+=" $action |"; rule+="---:|"; done
header+=" Settled (s, CPU s) |"
rule+="---:|"
rows=()
cd "$stage"
for text in one-line long-lines lines; do
  document=$scratch/$text.txt
  start=$(now_ms)
  ./quarvel "$document" 2>"$scratch/stderr" &
  pid=$!
  window=
  until [ -n "$window" ]; do
    window=$(xdotool search --onlyvisible --pid "$pid" --name "^$document\$" 2>/dev/null | head -1 || true)
    sleep 0.1
  done
  answer >/dev/null
  row="| $text | $(awk -v t=$(($(now_ms) - start)) 'BEGIN { printf "%.1f", t / 1000 }') |"
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool windowfocus --sync "$window"
  resized=0
  for action in "${actions[@]}"; do
    read -r worst cpu < <(act do_action "$action")
    row+=" $worst ms, $cpu s |"
  done
  read -r wall cpu < <(settle)
  row+=" $wall, $cpu |"
  rows+=("$row")
  echo "$row" >&2
  xdotool windowclose "$window" 2>/dev/null || kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
done

table=$(
  echo "## The view's answers"
  echo
  echo "### Arrival"
  echo
  echo "Measured by \`bench/view.sh\` on $(date '+%-d %B %Y') with $(nproc) processors: from the program's start until the whole text was in the view and laid out (the process quiet for two seconds, not counted), wall time and the process's CPU time (all threads), medians of $repeats, the programs in turn; beside it, GTK's text view alone in a window of the same size, given the same text at once (\`bench/bare_view.cpp\`)."
  echo
  if [ -n "$before" ]; then
    echo "| Text | This build | Before ($(cat "$before/COMMIT" 2>/dev/null || echo "$before")) | GTK's view alone |"
    echo "|---|---:|---:|---:|"
  else
    echo "| Text | This build | GTK's view alone |"
    echo "|---|---:|---:|"
  fi
  printf '%s\n' "${arrival_rows[@]}"
  echo
  echo "### Answers"
  echo
  echo "Measured by \`bench/view.sh\` on $(date '+%-d %B %Y') with $(nproc) processors, load average $(cut -d' ' -f1 /proc/loadavg) when it ended: each action's slowest answer to \`_NET_WM_PING\` (two pings half a second apart) and the GUI thread's CPU seconds until the next action; \"Settled\": how long after the last action the GUI thread went quiet, and its CPU seconds meanwhile."
  echo
  echo "$header"
  echo "$rule"
  printf '%s\n' "${rows[@]}"
)
echo "$table"
cd "$root"
if grep -q "^## The view's answers" bench/results.md; then
  sed -i "/^## The view's answers/,\$d" bench/results.md
fi
printf '%s\n' "$table" >>bench/results.md
