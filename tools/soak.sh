#!/usr/bin/env bash
# Plays "Four realms" with four computer players for N turns (default 50,000) in four
# runner processes in lock step, each with its own local player, clock and display
# seed; reports the first turn where any of them differs from the first, and the end
# tables. The runner is GH_RUNNER, else the asan build's.
#
#   tools/soak.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
turns="${1:-50000}"
runner="${GH_RUNNER:-build/asan/tools/runner/gh_runner}"
if [[ ! -x "$runner" ]]; then
  echo "soak: no runner at $runner (build it, or set GH_RUNNER)" >&2
  exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$runner" --data "$work/kit" --write-kit --turns 0 >/dev/null
pids=()
for local in 0 1 2 3; do
  "$runner" --data "$work/kit" --level 8 --turns "$turns" --hash-every 1 --humans 15 --local "$local" \
    --clock $((1000 + 7919 * local)) --display-seed $((17 + 104729 * local)) >"$work/out$local" 2>"$work/err$local" &
  pids+=($!)
done
status=0
for i in 0 1 2 3; do
  if ! wait "${pids[$i]}"; then
    echo "soak: process $i failed:" >&2
    tail -5 "$work/err$i" >&2
    status=1
  fi
done
# The turn lines and the end tables are compared; the summary's sample count is what
# each machine heard.
for local in 0 1 2 3; do grep -v '^reports ' "$work/out$local" >"$work/game$local"; done
for local in 1 2 3; do
  first=$(cmp "$work/game0" "$work/game$local" 2>/dev/null | head -1 || true)
  if [[ -n "$first" ]]; then
    line=$(echo "$first" | sed -E 's/.* line ([0-9]+).*/\1/')
    echo "process $local differs from process 0 at turn $((line - 1)):"
    diff <(sed -n "${line}p" "$work/game0") <(sed -n "${line}p" "$work/game$local") || true
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "no difference in $turns turns between the four processes"
grep -h '^reports ' "$work/out0"
grep -h '^player ' "$work/out0"
exit $status
