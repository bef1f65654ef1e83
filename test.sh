#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
gh_ensure_packages
cmake --preset asan >/dev/null
cmake --build --preset asan
# Every core of the machine unless told otherwise (CTEST_PARALLEL_LEVEL, or -j).
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
ctest --preset asan "$@"
