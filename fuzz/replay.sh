#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each once over its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
# An undefined-behaviour report fails the replay as a crash does.
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
shopt -s nullglob
status=0
for dir in fuzz/corpus/*/; do
  name=$(basename "$dir")
  bin=build/fuzz/fuzz/$name/fuzz_$name
  [ -x "$bin" ] || bin=$(find build/fuzz -name "fuzz_$name" -type f -perm -u+x | head -n 1)
  if [ -z "$bin" ] || [ ! -x "$bin" ]; then
    echo "no harness built for corpus $name"; status=1; continue
  fi
  # Absolute paths: a harness may change its working directory while it sets up.
  files=$(find "$PWD/$dir" -type f | sort)
  echo "replaying $(echo "$files" | wc -l) inputs through $name"
  # Files are passed one by one so that libFuzzer never writes into the corpus.
  "$bin" -runs=1 $files >/tmp/fuzz_$name.log 2>&1 || { cat /tmp/fuzz_$name.log; status=1; }
done
exit $status
