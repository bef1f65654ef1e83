#!/bin/sh
# Three machines, each in a network namespace of its own with its own address, joined
# by veth pairs to a bridge in a fourth namespace; they play lock-step turns over the
# session transport and must print the same hashes. The last machine finds the session
# by asking the host's address, with its broadcast going nowhere. Needs root and
# iproute2; skips (exit 77) where namespaces cannot be made. The namespaces go again in
# every case.
#
#   session_netns.sh SESSION_LOCKSTEP [MACHINES] [TURNS]
set -u
program=$1
machines=${2:-3}
turns=${3:-300}
tag=gs$$
bridge_ns=${tag}br
out=$(mktemp -d /tmp/session_netns.XXXXXX)

cleanup() {
  for i in $(seq 0 $((machines - 1))); do ip netns del "${tag}m$i" 2>/dev/null; done
  ip netns del "$bridge_ns" 2>/dev/null
  rm -rf "$out"
}
trap cleanup EXIT INT TERM

skip() {
  echo "session_netns: skipped: $1"
  exit 77
}

[ "$(id -u)" = 0 ] || skip "not root"
command -v ip >/dev/null || skip "no ip command"
ip netns add "$bridge_ns" 2>/dev/null || skip "network namespaces cannot be made here"
ip -n "$bridge_ns" link add br0 type bridge 2>/dev/null || skip "no bridge"
ip -n "$bridge_ns" link set br0 up
for i in $(seq 0 $((machines - 1))); do
  ns=${tag}m$i
  ip netns add "$ns" || skip "network namespaces cannot be made here"
  ip link add "${tag}v$i" netns "$ns" type veth peer name "p$i" netns "$bridge_ns" 2>/dev/null || skip "no veth pairs"
  ip -n "$bridge_ns" link set "p$i" master br0 up
  ip -n "$ns" link set lo up
  ip -n "$ns" addr add "10.78.0.$((i + 1))/24" broadcast 10.78.0.255 dev "${tag}v$i"
  ip -n "$ns" link set "${tag}v$i" up
done

session=turns$$
pids=""
last=$((machines - 1))
for i in $(seq 0 $last); do
  if [ "$i" = 0 ]; then
    role="--host $machines"
  elif [ "$i" = "$last" ]; then
    role="--join --broadcast 10.79.0.255 --ask 10.78.0.1"
  else
    role="--join --broadcast 10.78.0.255"
  fi
  # shellcheck disable=SC2086
  ip netns exec "${tag}m$i" "$program" $role --session "$session" --turns "$turns" --limit 200 \
    >"$out/m$i.txt" 2>"$out/m$i.err" &
  pids="$pids $!"
done
status=0
for p in $pids; do wait "$p" || status=1; done
if [ $status != 0 ]; then
  cat "$out"/*.err
  echo "session_netns: a machine failed"
  exit 1
fi
for i in $(seq 1 $last); do
  cmp -s "$out/m0.txt" "$out/m$i.txt" || { echo "session_netns: machine $i differs"; exit 1; }
done
lines=$(wc -l <"$out/m0.txt")
[ "$lines" = "$turns" ] || { echo "session_netns: $lines turns, not $turns"; exit 1; }
echo "session_netns: $machines machines in namespaces agree on $turns turns"
exit 0
