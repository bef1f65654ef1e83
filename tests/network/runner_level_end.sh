#!/usr/bin/env bash
# Kit level 21 between two runner processes whose humans both play: the level's heroes
# break player 1's heart, and both humans finish the level once it has a winner. Both
# processes must end the level after the same turn, every turn's line alike, the one
# machine's player won and the other's lost, long before TURNS.
#
#   runner_level_end.sh TRANSPORT GH_RUNNER TURNS SECONDS [GH_SERIAL_BRIDGE]
#   TRANSPORT is udp or serial.
set -u
transport=$1
runner=$2
turns=$3
limit=$4
name=runner_level_end_$transport
dir=$(mktemp -d "/tmp/$name.XXXXXX")
. "$(dirname "$0")/transport_roles.sh"
[ "$transport" != session ] || { echo "$name: the transport is udp or serial"; exit 2; }
transport_roles "$name" "$transport" "lastheart$$" "${5:-}"

"$runner" --data "$dir/data" --write-kit --turns 0 >/dev/null || { echo "$name: no kit"; exit 1; }
common=(--data "$dir/data" --last-heart --turns "$turns" --hash-every 1 --humans 3)
timeout -k 5 "$limit" "$runner" "${common[@]}" --local 0 --clock 5 "${roles[@]:0:2}" >"$dir/m0.txt" 2>"$dir/m0.err" &
host=$!
await_line "$name" $host "$dir/m0.err" "gh_runner: in session"  # the host is there before the joiner looks
timeout -k 5 "$limit" "$runner" "${common[@]}" --local 1 --clock 77777 --display-seed 424242 "${roles[@]:2:2}" \
  >"$dir/m1.txt" 2>"$dir/m1.err" &
join=$!
wait_runners "$name" $host $join
for i in 0 1; do
  end[$i]=$(awk '$1 == "level_end" { print $2 }' "$dir/m$i.txt")
  victory[$i]=$(awk '$1 == "level_end" { print $4 }' "$dir/m$i.txt")
  [ -n "${end[$i]}" ] || { echo "$name: runner $i played all $turns turns without the level ending"; exit 1; }
  grep -q "out_of_sync 0" "$dir/m$i.txt" || { echo "$name: runner $i out of sync"; exit 1; }
  awk 'NF == 4 && $1 ~ /^[0-9]+$/' "$dir/m$i.txt" >"$dir/m$i.turns"
done
[ "${end[0]}" = "${end[1]}" ] || { echo "$name: the level ended after turn ${end[0]} and after turn ${end[1]}"; exit 1; }
cmp -s "$dir/m0.turns" "$dir/m1.turns" || { diff "$dir/m0.turns" "$dir/m1.turns" | head; exit 1; }
[ "$(wc -l <"$dir/m0.turns")" = $((end[0] + 1)) ] || { echo "$name: turns missing before the end"; exit 1; }
[ "${victory[0]}/${victory[1]}" = 1/2 ] || { echo "$name: victory states ${victory[0]} and ${victory[1]}, not won and lost"; exit 1; }
echo "$name: the level ended after turn ${end[0]} on both machines, every turn alike"
