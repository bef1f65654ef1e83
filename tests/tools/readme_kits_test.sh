#!/usr/bin/env bash
# The data each program is given by ./play.sh and by the README's base-build commands
# loads in that program without a report: the kit writer and the program named there are
# looked up by name, the kit is written with that writer, and every kit level is started
# in the headless runner of the program's build. Script reports name the line they refuse.
#   readme_kits_test.sh SOURCE_DIR NAME=PATH...
# where NAME is a kit writer (gh_datakit, gh_datakit_base) or a program (gloomhold_xp,
# gloomhold) and PATH the writer, or the runner of that program's build.
set -uo pipefail
src=$1
shift
declare -A path
for pair in "$@"; do path[${pair%%=*}]=${pair#*=}; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The README's base-build block: from its first line to the next heading.
sed -n '/^The base build, `gloomhold`/,/^## /p' "$src/README.md" >"$work/readme_base"
status=0
# check WHERE FILE: the writer and the program FILE names, and their kit played.
check() {
  local where=$1 file=$2 writer program
  writer=$(grep -o 'tools/datakit/gh_datakit[a-z_]*' "$file" | head -1)
  writer=${writer##*/}
  program=$(grep -o 'programs/gloomhold[a-z_]*' "$file" | head -1)
  program=${program##*/}
  if [[ -z $writer || -z $program || -z ${path[$writer]:-} || -z ${path[$program]:-} ]]; then
    echo "FAIL: $where names kit writer '$writer' and program '$program', not ones this test knows"
    status=1
    return
  fi
  local kit=$work/$program
  "${path[$writer]}" "$kit" || { echo "FAIL: $where: $writer could not write the kit"; status=1; return; }
  local levels=0
  for script in "$kit"/LEVELS/map*.txt; do
    local name=${script##*/map} level
    level=$((10#${name%.txt}))
    levels=$((levels + 1))
    "${path[$program]}" --data "$kit" --level "$level" --turns 1 --print-reports >"$work/out" 2>&1
    if grep -q '(script:' "$work/out"; then
      echo "FAIL: $where: $program on $writer's level $level reports:"
      grep '(script:' "$work/out"
      status=1
    fi
  done
  [[ $levels -gt 0 ]] || { echo "FAIL: $where: $writer wrote no level scripts"; status=1; }
  echo "$where: $program on the kit of $writer, $levels levels"
}
check play.sh "$src/play.sh"
check "the README's base build" "$work/readme_base"
exit $status
