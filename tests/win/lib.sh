# What the suites that drive Quarvel.exe under Wine on the X display share
# (wine_app.sh, wine_java.sh): a scratch folder, failures, the program's
# process and its windows. Sourced once the suite knows its case, $what, and
# before it starts anything.

scratch=$(mktemp -d)
# The program's process id, and those of helpers the case starts.
pid=
helpers=()
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  local helper
  for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# Failures are collected in a file: some are found in subshells.
fail() { printf '%s\n' "$*" >>"$scratch/failures"; }
expect_eq() { [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"; }
expect_has() { grep -qF -- "$3" <<<"$2" || fail "$1: '$3' not in: $2"; }
expect_lacks() { ! grep -qF -- "$3" <<<"$2" || fail "$1: '$3' unexpectedly in: $2"; }

# report: ends the case, failed with what the program wrote if anything
# failed, passed otherwise.
report() {
  if [ -s "$scratch/failures" ]; then
    sed 's/^/FAIL: /' "$scratch/failures" >&2
    echo "--- the program's standard output and error:" >&2
    tr -d '\r' <"$scratch/out" >&2 2>/dev/null || true
    grep -v ':trace:' "$scratch/err" >&2 2>/dev/null || true
    exit 1
  fi
  echo "PASS: $what"
  exit 0
}

# finish [SECONDS]: waits for the program's end (at most SECONDS, 30 unless
# given) and sets $status.
finish() {
  local waited=0 tenths=$((${1:-30} * 10))
  while kill -0 "$pid" 2>/dev/null && ((waited < tenths)); do sleep 0.1; waited=$((waited + 1)); done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the program did not end"
    kill "$pid" 2>/dev/null || true
  fi
  status=0
  wait "$pid" || status=$?
  pid=
}

# title_pattern TITLE: xdotool's pattern for exactly that title.
title_pattern() { printf '^%s$' "$(sed 's/[][\\.*^$()+?{}|]/\\&/g' <<<"$1")"; }

# window TITLE [SECONDS]: the id of the visible window with exactly that
# title, waited for at most SECONDS (90 unless given).
window() {
  local id
  id=$(timeout "${2:-90}" xdotool search --sync --onlyvisible --name "$(title_pattern "$1")" \
    2>/dev/null | head -n1) || true
  [ -n "$id" ] || { fail "no window titled '$1'"; return 1; }
  printf '%s\n' "$id"
}

# gone TITLE: the visible window with that title goes within 10 s.
gone() {
  local waited=0 pattern
  pattern=$(title_pattern "$1")
  while xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 && ((waited < 100)); do
    sleep 0.1; waited=$((waited + 1))
  done
  ! xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 || fail "window '$1' still there"
}

# keys WINDOW KEY...: gives WINDOW the focus and types the keys.
keys() {
  local id=$1
  shift
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  sleep 0.3
  local key
  for key in "$@"; do
    xdotool key --clearmodifiers "$key"
    sleep 0.3
  done
}

# click_close_box WINDOW: clicks the close button of the title bar that Wine
# draws for WINDOW (its top right corner).
click_close_box() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove "$((X + WIDTH - 13))" "$((Y + 11))" click 1
}
