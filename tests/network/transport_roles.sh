# Sourced by the runner scripts: sets `roles` to the host's two arguments followed by
# the joiner's two for a transport, and cleans up "$dir" (and the cable, and runners
# still running) on exit; waits for a runner's line, and for the runners, whose standard
# error each script keeps in "$dir"/*.err.
#   udp      loopback UDP
#   serial   a serial cable made of pseudo-terminals (the bridge program's two ends)
#   session  the session service on loopback
#
#   transport_roles NAME TRANSPORT SESSION [GH_SERIAL_BRIDGE]
transport_roles() {
  local name=$1 transport=$2 session=$3 bridge=${4:-}
  trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$dir"' EXIT INT TERM
  case $transport in
    udp) roles=(--udp-host "$session" --udp-join "$session") ;;
    session) roles=(--session-host "$session" --session-join "$session") ;;
    serial)
      [ -n "$bridge" ] || { echo "$name: the serial transport needs the bridge program"; exit 2; }
      coproc CABLE { exec "$bridge"; }
      trap 'kill "${CABLE_PID:-}" $(jobs -p) 2>/dev/null; rm -rf "$dir"' EXIT INT TERM
      local end_a end_b
      read -r -u "${CABLE[0]}" end_a && read -r -u "${CABLE[0]}" end_b || { echo "$name: no cable"; exit 1; }
      roles=(--serial-host "$end_a" --serial-join "$end_b") ;;
    *) echo "$name: the transport is udp, serial or session"; exit 2 ;;
  esac
}

# Waits for the runner processes; when one failed or was stopped by its time-out, shows
# the end of every runner's standard error and ends the script, as when one that played
# says its players did not meet.
#   wait_runners NAME PID...
wait_runners() {
  local name=$1 status=0 p
  shift
  for p in "$@"; do wait "$p" || status=1; done
  if [ $status = 0 ]; then
    grep -H "did not meet" "$dir"/*.err || return
    echo "$name: a runner that played says its players did not meet"
    exit 1
  fi
  tail -n 20 "$dir"/*.err
  echo "$name: a runner failed or hung"
  exit 1
}

# Waits until a runner has written a line holding TEXT to its standard error FILE (its
# session entered, a turn held at); ends the script when the runner (PID, or the
# `timeout` around it) ended first. The runner's own time limit bounds the wait.
#   await_line NAME PID FILE TEXT
await_line() {
  local name=$1 pid=$2 file=$3 text=$4
  until grep -qF -- "$text" "$file" 2>/dev/null; do
    if ! kill -0 "$pid" 2>/dev/null; then
      grep -qF -- "$text" "$file" 2>/dev/null && return
      tail -n 20 "$dir"/*.err
      echo "$name: a runner ended before it said \"$text\""
      exit 1
    fi
    sleep 0.05
  done
}

# The runner under its `timeout` (PID is the timeout's).
runner_pid() { ps -o pid= --ppid "$1" | tr -d ' '; }
