#!/usr/bin/env bash
# Kit level "Four realms" between three runner processes over a transport, where one
# player goes: with `leave` the host plays only LEFT turns and leaves cleanly, with `kill`
# the last joiner holds once it has played LEFT turns and is killed there with SIGKILL,
# while the others wait in the next turn's exchange for its block. The others must play
# every turn, alike, and what the host who left printed must be their first turns.
#
#   runner_players_go.sh leave|kill TRANSPORT GH_RUNNER TURNS LEFT SECONDS [GH_SERIAL_BRIDGE]
#   TRANSPORT is udp or session.
set -u
how=$1
transport=$2
runner=$3
turns=$4
left=$5
limit=$6
name=runner_${how}_$transport
dir=$(mktemp -d "/tmp/$name.XXXXXX")
. "$(dirname "$0")/transport_roles.sh"
transport_roles "$name" "$transport" "go$$" "${7:-}"

"$runner" --data "$dir/data" --write-kit --turns 0 >/dev/null || { echo "$name: no kit"; exit 1; }
common=(--data "$dir/data" --level 8 --hash-every 50 --humans 7)
pids=()
for i in 0 1 2; do
  role=("${roles[@]:0:2}")
  [ "$i" = 0 ] || role=("${roles[@]:2:2}")
  go=(--turns "$turns")
  [ "$how/$i" = leave/0 ] && go=(--turns "$left")
  [ "$how/$i" = kill/2 ] && go+=(--hold $((left - 1)) "$dir/never")
  timeout -k 5 "$limit" "$runner" "${common[@]}" "${go[@]}" --local "$i" --clock $((5 + 77772 * i)) \
    --display-seed $((1 + 424241 * i)) "${role[@]}" >"$dir/m$i.txt" 2>"$dir/m$i.err" &
  pids+=($!)
  # This one has joined before the next looks, so each gets the slot of its --local.
  await_line "$name" "$!" "$dir/m$i.err" "gh_runner: in session"
done
gone=0
if [ "$how" = kill ]; then
  gone=2
  await_line "$name" "${pids[2]}" "$dir/m2.err" "gh_runner: holding after turn $((left - 1))"
  victim=$(runner_pid "${pids[2]}")
  [ -n "$victim" ] && kill -KILL "$victim" || { echo "$name: runner 2 was not there to kill"; exit 1; }
  wait "${pids[2]}" 2>/dev/null
  killed=$?
  [ "$killed" = 137 ] || { echo "$name: runner 2 ended with status $killed, not by the kill"; exit 1; }
  # Its `timeout` ends with 137 too when the kill hits it, and leaves the runner holding.
  if kill -0 "$victim" 2>/dev/null; then
    kill -KILL "$victim"
    echo "$name: runner 2 (pid $victim) still ran after the kill"
    exit 1
  fi
  pids=("${pids[@]:0:2}")
fi
wait_runners "$name" "${pids[@]}"
for i in 0 1 2; do awk 'NF == 4 && $1 ~ /^[0-9]+$/' "$dir/m$i.txt" >"$dir/m$i.turns"; done
stay=(0 1 2)
unset "stay[$gone]"
ref=${stay[*]:0:1}
[ "$(wc -l <"$dir/m$ref.turns")" = "$turns" ] || { echo "$name: runner $ref played $(wc -l <"$dir/m$ref.turns") turns, not $turns"; exit 1; }
for i in "${stay[@]}"; do
  cmp -s "$dir/m$ref.turns" "$dir/m$i.turns" || { diff "$dir/m$ref.turns" "$dir/m$i.turns" | head; exit 1; }
  grep -q "out_of_sync 0" "$dir/m$i.txt" || { echo "$name: runner $i out of sync"; exit 1; }
done
if [ "$how" = leave ]; then
  head -n "$left" "$dir/m$ref.turns" | cmp -s - "$dir/m0.turns" || { echo "$name: the host's turns differ"; exit 1; }
fi
echo "$name: runners ${stay[*]} played $turns turns alike after runner $gone went"
