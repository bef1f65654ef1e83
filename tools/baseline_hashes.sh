#!/usr/bin/env bash
# Prints one line per game the headless runner plays: every kit level alone and with four
# humans, each runner scenario, and the soak game. A line is the run's name, its exit code,
# its last turn line and a digest of all it printed (every turn's checksums, the structure's
# hash every 50 turns, the summary and the end tables). Two trees whose lines match play
# every one of these games turn for turn alike: run it before and after a change that
# should not alter the game, and diff the two outputs.
# The runner is GH_RUNNER, else the asan build's; GH_RUNNER_BASE, else the asan build's
# gh_runner_base when it is there, adds the base variant's kit levels.
#
#   tools/baseline_hashes.sh [TURNS]    (TURNS per kit level, default 3000)
set -uo pipefail
cd "$(dirname "$0")/.."
turns="${1:-3000}"
runner="${GH_RUNNER:-build/asan/tools/runner/gh_runner}"
runner_base="${GH_RUNNER_BASE:-build/asan/tools/runner/gh_runner_base}"
if [[ ! -x "$runner" ]]; then
  echo "baseline: no runner at $runner (build it, or set GH_RUNNER)" >&2
  exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$runner" --data "$work/kit" --write-kit --turns 0 >/dev/null || exit 2

# play NAME RUNNER ARGS...: plays one game on the kit and prints its line.
play() {
  local name=$1 bin=$2
  shift 2
  "$bin" --data "$work/kit" --hash-every 50 "$@" >"$work/out" 2>"$work/err"
  local rc=$?
  local last digest
  last=$(grep -E '^[0-9]+ ' "$work/out" | tail -1)
  digest=$(sha1sum <"$work/out" | cut -c1-16)
  printf '%-28s rc %d last %-40s all %s\n' "$name" "$rc" "${last:-none}" "$digest"
}

for level in $(seq 1 21); do
  play "level$level" "$runner" --level "$level" --turns "$turns"
  play "level$level-humans15" "$runner" --level "$level" --turns "$turns" --humans 15
done
if [[ -x "$runner_base" ]]; then
  for level in $(seq 1 21); do play "base-level$level" "$runner_base" --level "$level" --turns "$turns"; done
fi
play imps "$runner" --level 6 --imps --turns 3000
play rooms "$runner" --level 10 --rooms --turns 2000 --humans 3
play tools "$runner" --tools --turns 5000
play hand "$runner" --hand --turns 2000
play entrances "$runner" --entrances --turns 3000 --humans 3
play kinds "$runner" --kinds --turns 3000
play last-heart "$runner" --last-heart --turns 20000 --humans 3
play gui-clicks "$runner" --level 9 --gui-clicks --turns 2000 --clock 40 --display-seed 5
play first-person "$runner" --level 2 --first-person --turns 2000
play foundations "$runner" --level 17 --first-person --turns 2000
play map-lens "$runner" --level 12 --map-lens --turns 2000
play powers "$runner" --level 4 --powers --turns 2000
for local in 0 1 2 3; do
  play "soak-local$local" "$runner" --level 8 --turns 20000 --humans 15 --local "$local" \
    --clock $((1000 + 7919 * local)) --display-seed $((17 + 104729 * local))
done
