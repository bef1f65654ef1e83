#!/usr/bin/env bash
# The headless runner draws every frame of the kit levels, in the dungeon view and in
# the scenarios that possess creatures, open the map and the lenses, and use the hand,
# the tools and the rooms; fails when a report says a frame or graphic could not be drawn.
#   drawing_reports_headless.sh GH_RUNNER WORK_DIR
set -uo pipefail
runner=$(realpath "$1") work=$(realpath -m "$2")
rm -rf "$work"; mkdir -p "$work"
"$runner" --data "$work/kit" --write-kit --turns 1 >/dev/null || { echo "FAIL: no kit"; exit 1; }
status=0
while read -r turns args; do
  # shellcheck disable=SC2086
  "$runner" --data "$work/kit" --draw --print-reports --nosound --turns "$turns" $args >/dev/null 2>"$work/reports.log" \
    || { echo "FAIL: $args did not run"; status=1; }
  if grep -E "(frame|Frame|GaolSprite|graphic|Sprite|sprite|creature\.(tab|rvx)|Texture|map picture)" "$work/reports.log"; then
    echo "FAIL: $args could not draw something"; status=1
  fi
done <<'RUNS'
300 --level 1
300 --level 8
300 --level 12
300 --level 13
300 --level 19
300 --level 20
600 --first-person --level 12
600 --first-person --level 13
600 --map-lens --level 12
600 --hand
600 --tools
600 --rooms --level 10
RUNS
exit $status
