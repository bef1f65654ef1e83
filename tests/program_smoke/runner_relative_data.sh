#!/usr/bin/env bash
# The headless runner takes its data directory relative to where it was started: the
# kit is written there and the game plays from it, both at once and in a later run.
#   runner_relative_data.sh GH_RUNNER WORK_DIR
set -uo pipefail
runner=$(realpath "$1") work=$(realpath -m "$2")
rm -rf "$work"; mkdir -p "$work/sub"
cd "$work" || exit 1
status=0
for dir in kit ./dot/ sub/../up; do
  for write in --write-kit ""; do
    # shellcheck disable=SC2086
    if ! out=$("$runner" --data "$dir" $write --nosound --turns 2 2>&1); then
      echo "FAIL: --data $dir $write: $out"; status=1
    elif [ "$(grep -cE '^[01] ' <<<"$out")" != 2 ]; then
      echo "FAIL: --data $dir $write played no two turns: $out"; status=1
    fi
  done
  [ -f "$work/${dir%/}/gaoler.cfg" ] || { echo "FAIL: no kit in $work/$dir"; status=1; }
done
exit $status
