#!/bin/sh
# Kit level "Four realms" (8) between two runner processes over loopback UDP: players
# 0 and 1 are scripted humans, one in each process, players 2 and 3 the computers.
# Every turn's line must be the same in both; each process has a hard time limit.
#
#   runner_udp.sh GH_RUNNER [TURNS] [SECONDS]
set -u
runner=$1
turns=${2:-5000}
limit=${3:-400}
dir=$(mktemp -d /tmp/runner_udp.XXXXXX)
trap 'rm -rf "$dir"' EXIT INT TERM

"$runner" --data "$dir/data" --write-kit --turns 0 >/dev/null || { echo "runner_udp: no kit"; exit 1; }
session=realms$$
common="--data $dir/data --level 8 --turns $turns --hash-every 50 --humans 3"
# shellcheck disable=SC2086
timeout -k 5 "$limit" "$runner" $common --local 0 --clock 5 --display-seed 1 --udp-host "$session" \
  >"$dir/host.txt" 2>"$dir/host.err" &
host=$!
# shellcheck disable=SC2086
timeout -k 5 "$limit" "$runner" $common --local 1 --clock 77777 --display-seed 424242 --udp-join "$session" \
  >"$dir/join.txt" 2>"$dir/join.err"
joined=$?
wait $host
hosted=$?
if [ $hosted != 0 ] || [ $joined != 0 ]; then
  cat "$dir/host.err" "$dir/join.err"
  echo "runner_udp: the runners ended with $hosted and $joined"
  exit 1
fi
head -n "$turns" "$dir/host.txt" >"$dir/host.turns"
head -n "$turns" "$dir/join.txt" >"$dir/join.turns"
[ "$(wc -l <"$dir/host.turns")" = "$turns" ] || { echo "runner_udp: the host played fewer turns"; exit 1; }
cmp -s "$dir/host.turns" "$dir/join.turns" || { diff "$dir/host.turns" "$dir/join.turns" | head; exit 1; }
grep -q "out_of_sync 0" "$dir/host.txt" && grep -q "out_of_sync 0" "$dir/join.txt" || { echo "runner_udp: out of sync"; exit 1; }
echo "runner_udp: $turns turns alike in both processes"
