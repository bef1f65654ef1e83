#!/usr/bin/env bash
# Kit level "Four realms" (8) between runner processes over a transport: players 0 ..
# N-1 are scripted humans, one in each process, the rest the computers. Every turn's
# line must be the same in all; each process has a hard time limit. Each process starts
# once the one before it is in the session, so each gets the slot of its --local.
#   udp      loopback UDP, two processes
#   serial   a serial cable made of pseudo-terminals (gh_serial_bridge), two processes
#   session  the session service on loopback, 2 to 4 processes
#
#   runner_network.sh TRANSPORT GH_RUNNER PROCESSES TURNS SECONDS [GH_SERIAL_BRIDGE]
set -u
transport=$1
runner=$2
processes=$3
turns=$4
limit=$5
name=runner_$transport
dir=$(mktemp -d "/tmp/$name.XXXXXX")
. "$(dirname "$0")/transport_roles.sh"
transport_roles "$name" "$transport" "realms$$" "${6:-}"

"$runner" --data "$dir/data" --write-kit --turns 0 >/dev/null || { echo "$name: no kit"; exit 1; }
common=(--data "$dir/data" --level 8 --turns "$turns" --hash-every 50 --humans $(( (1 << processes) - 1 )))
pids=()
for i in $(seq 0 $((processes - 1))); do
  role=("${roles[@]:0:2}")
  [ "$i" = 0 ] || role=("${roles[@]:2:2}")
  # Each machine has clocks and display seeds of its own: they must not matter.
  timeout -k 5 "$limit" "$runner" "${common[@]}" --local "$i" --clock $((5 + 77772 * i)) \
    --display-seed $((1 + 424241 * i)) "${role[@]}" >"$dir/m$i.txt" 2>"$dir/m$i.err" &
  pids+=($!)
  await_line "$name" "$!" "$dir/m$i.err" "gh_runner: in session"
done
wait_runners "$name" "${pids[@]}"
head -n "$turns" "$dir/m0.txt" >"$dir/m0.turns"
[ "$(wc -l <"$dir/m0.turns")" = "$turns" ] || { echo "$name: the host played fewer turns"; exit 1; }
for i in $(seq 0 $((processes - 1))); do
  head -n "$turns" "$dir/m$i.txt" >"$dir/m$i.turns"
  cmp -s "$dir/m0.turns" "$dir/m$i.turns" || { diff "$dir/m0.turns" "$dir/m$i.turns" | head; exit 1; }
  grep -q "out_of_sync 0" "$dir/m$i.txt" || { echo "$name: runner $i out of sync"; exit 1; }
done
echo "$name: $turns turns alike in $processes processes"
