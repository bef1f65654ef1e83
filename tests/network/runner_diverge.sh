#!/usr/bin/env bash
# Kit level 3 between two runner processes whose humans both play (the level's script
# leaves them human). The host's game seed is changed at turn DIVERGE: the checksum
# comparison must find it, the resynchronisation must carry the host's game over the
# transport, and every turn's line must agree again within REPAIR turns, to the end.
#
#   runner_diverge.sh TRANSPORT GH_RUNNER TURNS DIVERGE REPAIR SECONDS [GH_SERIAL_BRIDGE]
#   TRANSPORT is udp or serial.
set -u
transport=$1
runner=$2
turns=$3
diverge=$4
repair=$5
limit=$6
name=runner_diverge_$transport
dir=$(mktemp -d "/tmp/$name.XXXXXX")
. "$(dirname "$0")/transport_roles.sh"
[ "$transport" != session ] || { echo "$name: the transport is udp or serial"; exit 2; }
transport_roles "$name" "$transport" "diverge$$" "${7:-}"

"$runner" --data "$dir/data" --write-kit --turns 0 >/dev/null || { echo "$name: no kit"; exit 1; }
common=(--data "$dir/data" --level 3 --turns "$turns" --hash-every 1 --humans 3)
timeout -k 5 "$limit" "$runner" "${common[@]}" --local 0 --clock 5 "${roles[@]:0:2}" --diverge "$diverge" \
  >"$dir/m0.txt" 2>"$dir/m0.err" &
host=$!
await_line "$name" $host "$dir/m0.err" "gh_runner: in session"  # the host is there before the joiner looks
timeout -k 5 "$limit" "$runner" "${common[@]}" --local 1 --clock 77777 "${roles[@]:2:2}" >"$dir/m1.txt" 2>"$dir/m1.err" &
join=$!
wait_runners "$name" $host $join
for i in 0 1; do
  head -n "$turns" "$dir/m$i.txt" >"$dir/m$i.turns"
  [ "$(wc -l <"$dir/m$i.turns")" = "$turns" ] || { echo "$name: runner $i played fewer turns"; exit 1; }
done
# Lines are "turn checksum things hash"; the change is made after turn DIVERGE's line.
differ=$(paste -d' ' "$dir/m0.turns" "$dir/m1.turns" | awk '$2 != $6 || $3 != $7 || $4 != $8 { print $1 }')
before=$(echo "$differ" | awk -v d="$diverge" 'NF && $1 <= d' | wc -l)
after=$(echo "$differ" | awk -v d="$diverge" 'NF && $1 > d' | wc -l)
last=$(echo "$differ" | tail -n 1)
[ "$before" = 0 ] || { echo "$name: the runners differ before the change"; exit 1; }
[ "$after" -gt 0 ] || { echo "$name: the change made no difference"; exit 1; }
[ "$last" -le $((diverge + repair)) ] || { echo "$name: still different at turn $last"; exit 1; }
echo "$name: changed at $diverge, $after turns different, alike from $((last + 1)) to $((turns - 1))"
