#!/bin/sh
# Kit level "Four realms" (8) between 2 to 4 runner processes over the session service
# on loopback: players 0 .. N-1 are scripted humans, one in each process, the rest the
# computers. Joiners start one after another, so each gets the slot of its --local.
# Every turn's line must be the same in all; each process has a hard time limit.
#
#   runner_session.sh GH_RUNNER [PROCESSES] [TURNS] [SECONDS]
set -u
runner=$1
processes=${2:-2}
turns=${3:-2000}
limit=${4:-400}
dir=$(mktemp -d /tmp/runner_session.XXXXXX)
trap 'rm -rf "$dir"' EXIT INT TERM

"$runner" --data "$dir/data" --write-kit --turns 0 >/dev/null || { echo "runner_session: no kit"; exit 1; }
session=realms$$
humans=$(( (1 << processes) - 1 ))
common="--data $dir/data --level 8 --turns $turns --hash-every 50 --humans $humans"
pids=""
for i in $(seq 0 $((processes - 1))); do
  if [ "$i" = 0 ]; then role="--session-host"; else role="--session-join"; fi
  # shellcheck disable=SC2086
  timeout -k 5 "$limit" "$runner" $common --local "$i" --clock $((5 + 7777 * i)) --display-seed $((1 + 4242 * i)) \
    $role "$session" >"$dir/m$i.txt" 2>"$dir/m$i.err" &
  pids="$pids $!"
  sleep 2  # this one has joined before the next looks
done
status=0
for p in $pids; do wait "$p" || status=1; done
if [ $status != 0 ]; then
  cat "$dir"/*.err
  echo "runner_session: a runner failed"
  exit 1
fi
head -n "$turns" "$dir/m0.txt" >"$dir/m0.turns"
[ "$(wc -l <"$dir/m0.turns")" = "$turns" ] || { echo "runner_session: the host played fewer turns"; exit 1; }
for i in $(seq 0 $((processes - 1))); do
  head -n "$turns" "$dir/m$i.txt" >"$dir/m$i.turns"
  cmp -s "$dir/m0.turns" "$dir/m$i.turns" || { diff "$dir/m0.turns" "$dir/m$i.turns" | head; exit 1; }
  grep -q "out_of_sync 0" "$dir/m$i.txt" || { echo "runner_session: runner $i out of sync"; exit 1; }
done
echo "runner_session: $turns turns alike in $processes processes"
