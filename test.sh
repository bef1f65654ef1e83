#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
# Arguments go to ctest: ./test.sh -L kernel runs one label's tests.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
gh_ensure_packages
cmake --preset asan >/dev/null
cmake --build --preset asan
# ctest starts the tests that took longest first, by the times of its last run here; a
# first run takes them from tests/ctest_costs.txt (the slowest tests' seconds), so that no
# long test is left to run alone at the end.
costs=build/asan/Testing/Temporary/CTestCostData.txt
[ -f "$costs" ] || { mkdir -p "$(dirname "$costs")"; cp tests/ctest_costs.txt "$costs"; }
# Two tests more than the machine's cores, unless told otherwise (CTEST_PARALLEL_LEVEL, or
# -j): the tests under a virtual X server, two at a time, mostly wait on the screen.
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(( $(nproc) + 2 ))}"
# A failing test's output goes to the log, whatever the preset in use says.
ctest --preset asan --output-on-failure "$@"
