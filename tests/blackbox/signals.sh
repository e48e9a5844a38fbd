#!/usr/bin/env bash
# The real program asked to end by a signal, as a session that ends (SIGTERM),
# a closed terminal (SIGHUP), Ctrl+C (SIGINT) or Ctrl+\ (SIGQUIT) asks it: it
# ends as its close button ends it, with status 0, within a few seconds even
# while it reads a document that would never end, and leaves no file behind:
# no crash log, no core dump, no file of the Java VM's. The document it was
# reading is not said to have failed.
# Usage: signals.sh CASE   with the variables that lib.sh names set.
#   ends-on-SIGNAL-while-idle        SIGNAL (term, int, hup, quit) to a window at rest
#   ends-on-SIGNAL-while-reading     the same during an extraction
#   ends-on-term-while-reading-a-pdf the same during a PDF whose parser catches and
#                                    logs the engine's stop
#   ends-on-SIGNAL-while-asking      the same with the URL prompt open
#   ends-on-SIGNAL-while-choosing    the same with the file dialog open
#   keeps-an-ignored-hangup          started under nohup, SIGHUP changes nothing
#   ends-on-early-signals-from-another-folder
#                                    started from another folder, again and
#                                    again, each time ended by one of the three
#                                    within its first two seconds
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Ends within this many seconds of the signal: "a few", with room for a
# loaded machine; the engine's own deadline is a minute.
readonly MOST_SECONDS=10

cd "$QUARVEL_STAGE"
mkdir "$scratch/tmp"
export TMPDIR=$scratch/tmp
user=$(id -un)

# Apache Tika reads this for ever: an MPEG audio frame header, cut short.
{ printf '\xff\xfb\x90\x64'; head -c 300 /dev/zero; } >"$scratch/hangs.txt"

# Everything in the run folder and the temporary folder now, to compare with
# after the end.
listing() { find "$QUARVEL_STAGE" "$TMPDIR" -mindepth 1 -not -path "$scratch/*" -print | sort; }
listing >"$scratch/before"

# Ticks of CPU time that the GUI thread of process $pid has used.
gui_thread_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/task/$pid/stat"; }

# Whether the GUI thread is busy: reading a document, not waiting for input,
# which takes no CPU at all. On a loaded machine it may get a tenth of one.
gui_thread_busy() {
  local before after
  before=$(gui_thread_ticks) || return 1
  sleep 1
  after=$(gui_thread_ticks) || return 1
  ((after - before >= 10))
}

# Starts the program with the four signals at their defaults (a shell's
# background job would ignore SIGINT and SIGQUIT) and waits for its window.
start() {
  env --default-signal=TERM,INT,HUP,QUIT "$@" >"$scratch/stdout" 2>"$scratch/stderr" &
  pid=$!
  window=$(window_titled Quarvel)
}

# Checks that process $pid has left nothing: no crash log of the VM's, no
# file of its own anywhere, nothing new in the run folder or the temporary
# folder.
expect_nothing_left() {
  local ended=$1 found
  for folder in "$QUARVEL_STAGE" "$TMPDIR" /tmp "$HOME"; do
    found=$(find "$folder" -maxdepth 1 -name "hs_err_pid$ended*" -o -maxdepth 1 -name "core*$ended*" 2>/dev/null)
    [ -z "$found" ] || fail "the program left a crash log: $found"
  done
  [ ! -e "/tmp/hsperfdata_$user/$ended" ] || fail "the VM left /tmp/hsperfdata_$user/$ended"
  ! grep -qE 'SIGSEGV|A fatal error|Segmentation' "$scratch/stderr" || fail "the program crashed"
  listing >"$scratch/after"
  diff "$scratch/before" "$scratch/after" >"$scratch/new" ||
    fail "the program left files: $(grep '^>' "$scratch/new" | tr '\n' ' ')"
}

# Starts the program once for each delay in "$@" (seconds) and sends it
# SIGTERM, SIGINT, SIGHUP or SIGQUIT in turn that long after: each start must
# end soon, and as its signal ends it (status 0, or 128 and the signal's
# number).
signal_starts() {
  local signals=(term int hup quit) i=0 delay signal sent status number
  for delay in "$@"; do
    signal=${signals[i % 4]}
    env --default-signal=TERM,INT,HUP,QUIT "$QUARVEL_STAGE/quarvel" >"$scratch/stdout" 2>"$scratch/stderr" &
    pid=$!
    ended=$pid
    sleep "$delay"
    kill "-${signal^^}" "$pid"
    sent=$SECONDS
    while kill -0 "$pid" 2>/dev/null; do
      ((SECONDS - sent <= MOST_SECONDS)) ||
        fail "start $i: still running ${MOST_SECONDS} s after SIG${signal^^}, sent ${delay} s after it started"
      sleep 0.1
    done
    status=0
    wait "$pid" || status=$?
    pid=
    number=$(kill -l "${signal^^}")
    [ "$status" -eq 0 ] || [ "$status" -eq $((128 + number)) ] ||
      fail "start $i: exit status $status after SIG${signal^^}, sent ${delay} s after it started: $(head -c 300 "$scratch/stderr")"
    i=$((i + 1))
  done
}

case "${1:-}" in
ends-on-*-while-idle | ends-on-*-while-reading | ends-on-*-while-reading-a-pdf | ends-on-*-while-asking | ends-on-*-while-choosing)
  signal=${1#ends-on-}
  state=${signal#*-while-}
  signal=${signal%%-while-*}
  case $signal in term | int | hup | quit) ;; *) fail "no such signal: $signal" ;; esac
  case $state in
  reading)
    start ./quarvel "$scratch/hangs.txt"
    eventually gui_thread_busy || fail "the program never began to read"
    ;;
  reading-a-pdf)
    # Pages whose fonts share one list of 200,000 widths, the space's 0:
    # PDFBox spends most of each page averaging them, inside the call whose
    # every Throwable it catches and logs as a warning. So the stop mostly
    # lands there, is logged, and the next stop, half a second later, ends
    # the reading.
    python3 - "$scratch/widths.pdf" <<'PY'
import sys
pages, count = 400, 200000
objs = {1: b"<< /Type /Catalog /Pages 2 0 R >>", 3: b"[0 " + b"500 " * count + b"]"}
content = b"BT /F1 12 Tf 72 700 Td (Quarvel) Tj ET"
objs[4] = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content)
kids = []
for p in range(pages):
    font, page = 5 + 2 * p, 6 + 2 * p
    objs[font] = (b"<< /Type /Font /Subtype /Type1 /BaseFont /Q%d /FirstChar 32 /LastChar %d"
                  b" /Widths 3 0 R >>" % (p, 32 + count))
    objs[page] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]"
                  b" /Resources << /Font << /F1 %d 0 R >> >> /Contents 4 0 R >>" % font)
    kids.append(b"%d 0 R" % page)
objs[2] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), pages)
out, offsets = bytearray(b"%PDF-1.4\n"), []
for number in sorted(objs):
    offsets.append(len(out))
    out += b"%d 0 obj\n%s\nendobj\n" % (number, objs[number])
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(sys.argv[1], "wb").write(out)
PY
    start ./quarvel "$scratch/widths.pdf"
    eventually gui_thread_busy || fail "the program never began to read"
    sleep 2
    ;;
  asking | choosing)
    # A dialog runs an event loop of its own on top of the window's.
    start ./quarvel
    xdotool windowfocus --sync "$window"
    if [ "$state" = asking ]; then xdotool key alt+f u; else xdotool key alt+f o; fi
    dialog_window >/dev/null
    sleep 1
    ;;
  *)
    start ./quarvel
    # Idle: the GUI thread waits for input.
    sleep 1
    ;;
  esac
  ended=$pid
  kill "-${signal^^}" "$pid"
  sent=$SECONDS
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS - sent <= MOST_SECONDS)) || fail "still running ${MOST_SECONDS} s after SIG${signal^^}"
    sleep 0.1
  done
  expect_clean_exit "after SIG${signal^^}"
  echo "ended within $((SECONDS - sent)) s"
  expect_nothing_left "$ended"
  # The user ended the program: no reason of the engine's (a deadline), and
  # nothing that the parsers print of its stop. (GTK's file chooser may
  # complain of its settings store.)
  ! grep -qE '^quarvel: |java\.lang\.|^(WARN|ERROR) ' "$scratch/stderr" ||
    fail "standard error after SIG${signal^^}: $(cat "$scratch/stderr")"
  ;;

keeps-an-ignored-hangup)
  # nohup leaves SIGHUP ignored, and the program keeps it so.
  start nohup ./quarvel
  kill -HUP "$pid"
  sleep 2
  kill -0 "$pid" 2>/dev/null || fail "the program ended on an ignored SIGHUP"
  titled Quarvel "$window" || fail "the window is gone"
  ended=$pid
  "$XCLOSE" "$window"
  expect_clean_exit "after its window was closed"
  expect_nothing_left "$ended"
  ;;

ends-on-early-signals-from-another-folder)
  # Whatever the program shows or logs as it starts (from another folder,
  # files it looks for beside it are not found there), a signal ends it,
  # however early it comes: spread over its first two seconds, before and
  # after its window is made. One that comes before the program takes the
  # signals over ends it as the signal's default does.
  mkdir "$scratch/elsewhere"
  cd "$scratch/elsewhere"
  delays=()
  for i in $(seq 0 29); do
    delays+=("$(printf '%d.%02d' $((i * 37 % 200 / 100)) $((i * 37 % 100)))")
  done
  signal_starts "${delays[@]}"
  echo "30 starts, each ended by its signal"
  ;;

ends-on-signals-as-its-vm-starts)
  # Signals every 10 ms from 30 to 300 ms after the start: as the Java VM is
  # created, and between that and the window's taking the signals over.
  signal_starts $(seq 0.03 0.01 0.30)
  echo "28 starts, each ended by its signal"
  ;;

*)
  echo "usage: $0 CASE (see the cases above)" >&2
  exit 2
  ;;
esac
echo "PASS: $1"
