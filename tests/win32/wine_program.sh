# What the suites that drive Quarvel.exe under Wine share. Sourced after the
# suite has defined fail(); the program's process id is in $pid.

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
