#!/bin/sh
# Line and function coverage of the whole test suite, with gcc's gcov.
#   tools/coverage.sh build          configure and build build/coverage (-O0, --coverage)
#   tools/coverage.sh test [ARGS]    clear the counters, run ctest (ARGS go to ctest, e.g. -R X)
#   tools/coverage.sh report [--names FILE]  print the game's figures; tables in build/coverage/cov/
#   tools/coverage.sh                all three
# JOBS (default 3) sets the build's and ctest's parallelism.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/coverage
jobs=${JOBS:-3}
step=${1:-all}
[ $# -gt 0 ] && shift

configure_and_build() {
  # -O0: no inlining, so every line and function is counted where it is written.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_C_FLAGS_DEBUG="-O0 -g0" -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" \
    -DCMAKE_C_FLAGS=--coverage -DCMAKE_CXX_FLAGS=--coverage \
    -DCMAKE_EXE_LINKER_FLAGS=--coverage -DCMAKE_SHARED_LINKER_FLAGS=--coverage >/dev/null
  cmake --build "$build" -j "$jobs"
}

run_tests() {
  find "$build" -name '*.gcda' -delete
  # A test that fails still counts what it ran: report the failures, go on to the figures.
  ctest --test-dir "$build" -j "$jobs" --timeout 1200 --output-on-failure "$@" || true
}

case $step in
  build) configure_and_build ;;
  test) run_tests "$@" ;;
  report) python3 "$root/tools/coverage_report.py" "$root" "$build" "$@" ;;
  all) configure_and_build; run_tests "$@"; python3 "$root/tools/coverage_report.py" "$root" "$build" ;;
  *) echo "usage: $0 [build|test [ctest args]|report]" >&2; exit 2 ;;
esac
