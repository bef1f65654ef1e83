#!/usr/bin/env bash
# Runs .ci/run as a small CI machine would: on a fresh clone of this checkout's last
# commit, pinned to two cores, with no compiler cache. Prints each phase's time as
# .ci/run reports it, the whole run's, the builds' step counts and the tests counted;
# the run's output is kept in the log named.
#
#   tools/ci_budget.sh [CORES]
#     CORES: the cores for taskset -c (default the machine's last two, as "6,7"), or
#     "all" for every core of the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
last=$(( $(nproc) - 1 ))
cores="${1:-$(( last - 1 )),$last}"
work=$(mktemp -d "${TMPDIR:-/tmp}/ci_budget.XXXXXX")
git clone --quiet --no-checkout "$PWD" "$work/clone"
git -C "$work/clone" checkout --quiet "$(git rev-parse HEAD)"
log=$work/run.log
pin=(taskset -c "$cores")
[ "$cores" = all ] && pin=()
echo "ci_budget: $(git rev-parse --short HEAD) on cores $cores, no compiler cache; log $log"
start=$(date +%s)
TIMEFORMAT="all: %0R s wall, %0U s user, %0S s system"
status=0
{ time (cd "$work/clone" && CI=true CCACHE_DISABLE=1 "${pin[@]}" bash .ci/run </dev/null >"$log" 2>&1); } 2>"$work/total" \
  || status=$?
grep '^phase ' "$log" || true
cat "$work/total"
# What the phases did: the builds' steps, and ctest's count of tests.
for b in asan fuzz; do
  if [ -f "$work/clone/build/$b/.ninja_log" ]; then
    echo "$b build: $(grep -vc '^#' "$work/clone/build/$b/.ninja_log") steps"
  fi
done
grep -E '^[0-9]+% tests passed' "$log" || true
echo "ci_budget: .ci/run exited $status after $(( ( $(date +%s) - start ) / 60 )) min"
# The clone's builds are large; the log stays.
rm -rf "$work/clone"
exit $status
