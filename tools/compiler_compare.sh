#!/usr/bin/env bash
# Plays "Four realms" for N turns (default 2,000) with the clang runner of the fuzz build
# (the one clang build of the tree; built here when missing) and with the gcc runner
# (GH_RUNNER, else the asan build's); the turn lines and end tables must agree line by line. A difference is a fault in the code (evaluation order,
# floating point, undefined behaviour), not in either compiler.
#
#   tools/compiler_compare.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
turns="${1:-2000}"
gcc_runner="${GH_RUNNER:-build/asan/tools/runner/gh_runner}"
if [[ ! -x "$gcc_runner" ]]; then
  echo "compiler_compare: no gcc runner at $gcc_runner (build it, or set GH_RUNNER)" >&2
  exit 2
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target gh_runner >/dev/null
clang_runner=build/fuzz/tools/runner/gh_runner
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$gcc_runner" --data "$work/kit" --write-kit --turns 0 >/dev/null
for build in gcc clang; do
  runner="$gcc_runner"
  [[ $build == clang ]] && runner="$clang_runner"
  "$runner" --data "$work/kit" --level 8 --turns "$turns" --hash-every 1 >"$work/$build" 2>"$work/$build.err" &
done
wait
for build in gcc clang; do
  if [[ $(grep -c '^[0-9]' "$work/$build") -ne $turns ]]; then
    echo "compiler_compare: the $build runner did not play $turns turns:" >&2
    tail -5 "$work/$build.err" >&2
    exit 1
  fi
done
# The summary's sample count is what this machine's sound device started.
for build in gcc clang; do grep -v '^reports ' "$work/$build" >"$work/$build.game"; done
if ! first=$(cmp "$work/gcc.game" "$work/clang.game" 2>&1); then
  line=$(echo "$first" | sed -E 's/.* line ([0-9]+).*/\1/')
  echo "the clang runner differs from the gcc runner at output line $line:"
  diff <(sed -n "${line}p" "$work/gcc.game") <(sed -n "${line}p" "$work/clang.game") || true
  exit 1
fi
echo "gcc and clang runners agree on $turns turns of Four realms"
