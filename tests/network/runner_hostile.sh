#!/usr/bin/env bash
# A stranger to a running game: two runners play kit level "Four realms" as two humans;
# both hold after turn $playing, answering each other and whoever else comes, while
# hostile_peer comes in from outside the session, and play on once it is done.
#   join udp|session  the stranger joins as a player's program would: the game closed
#                     joining when its players met, so the stranger is refused (over UDP
#                     it may find no session, which a closed game no longer offers; the
#                     session service's host still answers, so there the refusal must be
#                     the host's) and both runners play every turn alike.
#   crowd session     before the second player comes, the stranger crowds the host from an
#                     address of its own (127.0.0.2) with joiners that never say their
#                     names and connects that never answer the handshake, and keeps at it
#                     while the second player joins: it must join, and both play alike.
#   member session    the stranger connects to the joiner as a member with an id the host
#                     never gave, adds a player, asks for the player map and the joiner's
#                     blocks, and floods it: nothing comes back, the joiner's memory grows
#                     by less than $grow_limit_kb, and both runners play every turn alike.
#
#   runner_hostile.sh CASE TRANSPORT GH_RUNNER HOSTILE_PEER
set -u
case_=$1
transport=$2
runner=$3
peer=$4
name=runner_hostile_${case_}_$transport
turns=1000
playing=200
limit=240
grow_limit_kb=$((16 * 1024))
dir=$(mktemp -d "/tmp/$name.XXXXXX")
. "$(dirname "$0")/transport_roles.sh"
transport_roles "$name" "$transport" "guarded$$"
session=guarded$$
port=$((30000 + $$ % 20000))  # apart from other session games on this machine

"$runner" --data "$dir/data" --write-kit --turns 0 >/dev/null || { echo "$name: no kit"; exit 1; }
mkdir -p "$dir/data/SAVE"
echo "discovery_port = $port" >"$dir/data/SAVE/SESSION.CFG"

# ASan keeps freed memory aside (256 MB by default), which would hide whether the
# joiner's memory is bounded: its runner keeps little.
asan_small=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=4
common=(--data "$dir/data" --level 8 --turns "$turns" --hash-every 50 --humans 3)
pids=()
if [ "$case_" = crowd ]; then
  touch "$dir/stranger_done"  # the stranger comes before the game: the runners need not hold
fi
for i in 0 1; do
  role=("${roles[@]:$((2 * i)):2}")
  ASAN_OPTIONS=$asan_small timeout -k 5 "$limit" "$runner" "${common[@]}" --local "$i" --clock $((5 + 77772 * i)) \
    --display-seed $((1 + 424241 * i)) --hold "$playing" "$dir/stranger_done" "${role[@]}" >"$dir/m$i.txt" \
    2>"$dir/m$i.err" &
  pids+=($!)
  await_line "$name" "$!" "$dir/m$i.err" "gh_runner: in session"  # the host is there before the joiner looks
  if [ "$case_/$i" = crowd/0 ]; then
    "$peer" crowd "$session" --from 127.0.0.2 --discovery-port "$port" --hold 45 >"$dir/peer.txt" 2>&1 &
    crowd=$!
    until grep -qs "at the door" "$dir/peer.txt"; do
      kill -0 "$crowd" 2>/dev/null || { cat "$dir/peer.txt"; echo "$name: the stranger never came"; exit 1; }
      sleep 0.05
    done
  fi
done
if [ "$case_" = crowd ]; then
  wait "$crowd"
  peer_status=$?
  cat "$dir/peer.txt"
  [ "$peer_status" = 0 ] || { echo "$name: the stranger did not hold what one address may"; exit 1; }
  wait_runners "$name" "${pids[@]}"
  for i in 0 1; do
    head -n "$turns" "$dir/m$i.txt" >"$dir/m$i.turns"
    [ "$(wc -l <"$dir/m$i.turns")" = "$turns" ] || { echo "$name: runner $i played fewer turns"; exit 1; }
    grep -q "out_of_sync 0" "$dir/m$i.txt" || { echo "$name: runner $i out of sync"; exit 1; }
  done
  cmp -s "$dir/m0.turns" "$dir/m1.turns" || { diff "$dir/m0.turns" "$dir/m1.turns" | head; exit 1; }
  echo "$name: the second player joined past the stranger's crowd; $turns turns alike"
  exit 0
fi
for i in 0 1; do await_line "$name" "${pids[$i]}" "$dir/m$i.err" "gh_runner: holding after turn $playing"; done

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
joiner=$(runner_pid "${pids[1]}")
before=$(rss_kb "$joiner")

if [ "$case_" = join ]; then
  "$peer" join "$transport" "$session" --discovery-port "$port" >"$dir/peer.txt" 2>&1
else
  "$peer" member "$session" --discovery-port "$port" --flood 8 >"$dir/peer.txt" 2>&1
fi
peer_status=$?
after=$(rss_kb "$joiner")
cat "$dir/peer.txt"
for p in "${pids[@]}"; do
  kill -0 "$p" 2>/dev/null || { tail -n 20 "$dir"/*.err; echo "$name: a runner ended while it held"; exit 1; }
done
echo "$name: joiner memory ${before} kB before the stranger, ${after} kB after"
[ "$peer_status" = 0 ] || { echo "$name: the game let the stranger in"; exit 1; }
if [ "$case_/$transport" = join/session ]; then
  grep -q "the join was refused" "$dir/peer.txt" || { echo "$name: the stranger's join never reached the host"; exit 1; }
fi
[ $((after - before)) -lt $grow_limit_kb ] || { echo "$name: the joiner's memory grew"; exit 1; }

touch "$dir/stranger_done"
wait_runners "$name" "${pids[@]}"
for i in 0 1; do
  head -n "$turns" "$dir/m$i.txt" >"$dir/m$i.turns"
  [ "$(wc -l <"$dir/m$i.turns")" = "$turns" ] || { echo "$name: runner $i played fewer turns"; exit 1; }
  grep -q "out_of_sync 0" "$dir/m$i.txt" || { echo "$name: runner $i out of sync"; exit 1; }
done
cmp -s "$dir/m0.turns" "$dir/m1.turns" || { diff "$dir/m0.turns" "$dir/m1.turns" | head; exit 1; }
echo "$name: $turns turns alike with a stranger at the door"
