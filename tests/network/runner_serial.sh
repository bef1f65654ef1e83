#!/usr/bin/env bash
# Kit level "Four realms" (8) between two runner processes over a serial cable made of
# pseudo-terminals (gh_serial_bridge): players 0 and 1 are scripted humans, one at each
# end, players 2 and 3 the computers. Every turn's line must be the same in both.
#
#   runner_serial.sh GH_RUNNER GH_SERIAL_BRIDGE [TURNS] [SECONDS]
set -u
runner=$1
bridge=$2
turns=${3:-2000}
limit=${4:-300}
dir=$(mktemp -d /tmp/runner_serial.XXXXXX)
coproc CABLE { exec "$bridge"; }
trap 'kill "$CABLE_PID" 2>/dev/null; rm -rf "$dir"' EXIT INT TERM
read -r -u "${CABLE[0]}" end_a && read -r -u "${CABLE[0]}" end_b || { echo "runner_serial: no cable"; exit 1; }

"$runner" --data "$dir/data" --write-kit --turns 0 >/dev/null || { echo "runner_serial: no kit"; exit 1; }
common="--data $dir/data --level 8 --turns $turns --hash-every 50 --humans 3"
# shellcheck disable=SC2086
timeout -k 5 "$limit" "$runner" $common --local 0 --clock 5 --display-seed 1 --serial-host "$end_a" \
  >"$dir/host.txt" 2>"$dir/host.err" &
host=$!
# shellcheck disable=SC2086
timeout -k 5 "$limit" "$runner" $common --local 1 --clock 77777 --display-seed 424242 --serial-join "$end_b" \
  >"$dir/join.txt" 2>"$dir/join.err"
joined=$?
wait $host
hosted=$?
if [ $hosted != 0 ] || [ $joined != 0 ]; then
  cat "$dir/host.err" "$dir/join.err"
  echo "runner_serial: the runners ended with $hosted and $joined"
  exit 1
fi
head -n "$turns" "$dir/host.txt" >"$dir/host.turns"
head -n "$turns" "$dir/join.txt" >"$dir/join.turns"
[ "$(wc -l <"$dir/host.turns")" = "$turns" ] || { echo "runner_serial: the host played fewer turns"; exit 1; }
cmp -s "$dir/host.turns" "$dir/join.turns" || { diff "$dir/host.turns" "$dir/join.turns" | head; exit 1; }
grep -q "out_of_sync 0" "$dir/host.txt" && grep -q "out_of_sync 0" "$dir/join.txt" || { echo "runner_serial: out of sync"; exit 1; }
echo "runner_serial: $turns turns alike at both ends of the cable"
