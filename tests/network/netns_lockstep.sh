#!/bin/sh
# Machines, each in a network namespace of its own with its own address, joined by veth
# pairs to a bridge in a further namespace; they play lock-step turns over the transport
# and must print the same hashes. Over the session transport the last machine finds the
# session by asking the host's address, with its broadcast going nowhere. Needs root and
# iproute2; skips (exit 77) where namespaces cannot be made. The namespaces go again in
# every case.
#
#   netns_lockstep.sh datagram NET_LOCKSTEP [MACHINES] [TURNS]
#   netns_lockstep.sh session SESSION_LOCKSTEP [MACHINES] [TURNS]
set -u
transport=$1
program=$2
machines=${3:-3}
turns=${4:-300}
case $transport in
  datagram) tag=gh$$ net=10.77.0 ;;
  session) tag=gs$$ net=10.78.0 ;;
  *) echo "netns_lockstep: the transport is datagram or session"; exit 2 ;;
esac
name="netns_lockstep ($transport)"
bridge_ns=${tag}br
out=$(mktemp -d /tmp/netns_lockstep.XXXXXX)

cleanup() {
  for i in $(seq 0 $((machines - 1))); do ip netns del "${tag}m$i" 2>/dev/null; done
  ip netns del "$bridge_ns" 2>/dev/null
  rm -rf "$out"
}
trap cleanup EXIT INT TERM

skip() {
  echo "$name: skipped: $1"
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
  ip -n "$ns" addr add "$net.$((i + 1))/24" broadcast "$net.255" dev "${tag}v$i"
  ip -n "$ns" link set "${tag}v$i" up
done

# The words that make machine I the host or a joiner, and place it on its network.
role() {
  if [ "$1" = 0 ]; then
    echo "--host $machines"
  elif [ "$transport" = datagram ]; then
    echo "--join"
  elif [ "$1" = $((machines - 1)) ]; then
    echo "--join --broadcast 10.79.0.255 --ask $net.1"
  else
    echo "--join --broadcast $net.255"
  fi
  [ "$transport" = datagram ] && echo "--bind $net.$(($1 + 1)) --broadcast $net.255"
}

session=turns$$
pids=""
for i in $(seq 0 $((machines - 1))); do
  # shellcheck disable=SC2046
  ip netns exec "${tag}m$i" "$program" $(role "$i") --session "$session" --turns "$turns" --limit 200 \
    >"$out/m$i.txt" 2>"$out/m$i.err" &
  pids="$pids $!"
done
status=0
for p in $pids; do wait "$p" || status=1; done
if [ $status != 0 ]; then
  cat "$out"/*.err
  echo "$name: a machine failed"
  exit 1
fi
for i in $(seq 1 $((machines - 1))); do
  cmp -s "$out/m0.txt" "$out/m$i.txt" || { echo "$name: machine $i differs"; exit 1; }
done
lines=$(wc -l <"$out/m0.txt")
[ "$lines" = "$turns" ] || { echo "$name: $lines turns, not $turns"; exit 1; }
echo "$name: $machines machines in namespaces agree on $turns turns"
exit 0
