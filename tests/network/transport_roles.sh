# Sourced by the runner scripts: sets `roles` to the host's two arguments followed by
# the joiner's two for a transport, and cleans up "$dir" (and the cable) on exit; and
# waits for the runners, whose standard error each script keeps in "$dir"/*.err.
#   udp      loopback UDP
#   serial   a serial cable made of pseudo-terminals (the bridge program's two ends)
#   session  the session service on loopback
#
#   transport_roles NAME TRANSPORT SESSION [GH_SERIAL_BRIDGE]
transport_roles() {
  local name=$1 transport=$2 session=$3 bridge=${4:-}
  trap 'rm -rf "$dir"' EXIT INT TERM
  case $transport in
    udp) roles=(--udp-host "$session" --udp-join "$session") ;;
    session) roles=(--session-host "$session" --session-join "$session") ;;
    serial)
      [ -n "$bridge" ] || { echo "$name: the serial transport needs the bridge program"; exit 2; }
      coproc CABLE { exec "$bridge"; }
      trap 'kill "${CABLE_PID:-}" 2>/dev/null; rm -rf "$dir"' EXIT INT TERM
      local end_a end_b
      read -r -u "${CABLE[0]}" end_a && read -r -u "${CABLE[0]}" end_b || { echo "$name: no cable"; exit 1; }
      roles=(--serial-host "$end_a" --serial-join "$end_b") ;;
    *) echo "$name: the transport is udp, serial or session"; exit 2 ;;
  esac
}

# Waits for the runner processes; when one failed or was stopped by its time-out, shows
# the end of every runner's standard error and ends the script.
#   wait_runners NAME PID...
wait_runners() {
  local name=$1 status=0 p
  shift
  for p in "$@"; do wait "$p" || status=1; done
  [ $status = 0 ] && return
  tail -n 20 "$dir"/*.err
  echo "$name: a runner failed or hung"
  exit 1
}
