#!/usr/bin/env bash
# Keeps the floors of docs/floors.md: a folder below the game folders includes only its
# own floor and the ones under it, and sound/ reaches the kernel only through core/.
# Prints every include line that breaks a rule, and fails.
#
#   tools/check_floors.sh
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
# report RULE LINES: prints the lines under their rule when there are any.
report() {
  [[ -z "$2" ]] && return
  echo "floors: $1"
  echo "$2"
  status=1
}
# only FOLDER ALLOWED...: each of FOLDER's quoted includes (system headers are never
# quoted) starts with one of the ALLOWED paths: a folder with its slash, or a file.
only() {
  local folder=$1
  shift
  local allowed="" path
  for path in "$@"; do
    [[ $path == */ ]] || path="$path\""  # a file: the whole name
    allowed+="${allowed:+|}${path//./\\.}"
  done
  report "$folder/ includes only $*:" \
    "$(git grep -nE '^\s*#\s*include\s+"' -- "$folder" | grep -vE "#\s*include\s+\"($allowed)")"
}
# never FOLDER FORBIDDEN: none of FOLDER's quoted includes starts with FORBIDDEN.
never() {
  report "$1/ includes nothing from $2:" "$(git grep -nE "^\s*#\s*include\s+\"$2" -- "$1")"
}

only host host/
only platform host/ platform/ programs/variant.h
only core host/ platform/ core/ programs/variant.h
never sound 'kernel/'
[[ $status -eq 0 ]] && echo "floors: every floor includes only itself and the floors below"
exit $status
