#!/usr/bin/env bash
# Keeps the floors of docs/floors.md: a folder below the game folders includes only its
# own floor and the ones under it, sound/ reaches the kernel only through core/, and only
# host/ includes the system's and outside libraries' headers. An include counts whether
# it is written with quotes or angle brackets.
# Prints every include line that breaks a rule, and fails.
#
#   tools/check_floors.sh
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
# The tree's top folders: an include whose path starts with one names a file of ours.
ours='(host|platform|core|kernel|world|creatures|rooms|render|gui|script|computer|sound|network|base|programs|tools|tests|bench|fuzz)/'
game_folders=(platform core kernel world creatures rooms render gui script computer sound network base programs)

# report RULE LINES: prints the lines under their rule when there are any.
report() {
  [[ -z "$2" ]] && return
  echo "floors: $1"
  echo "$2"
  status=1
}
# includes FOLDER: every include line of FOLDER's files that names a file of ours.
includes() {
  git grep -nE "^\s*#\s*include\s*[\"<]$ours" -- "$1"
}
# only FOLDER ALLOWED...: each of FOLDER's includes of our files starts with one of the
# ALLOWED paths: a folder with its slash, or a file.
only() {
  local folder=$1
  shift
  local allowed="" path
  for path in "$@"; do
    [[ $path == */ ]] || path="$path[\">]"  # a file: the whole name
    allowed+="${allowed:+|}${path//./\\.}"
  done
  report "$folder/ includes only $*:" "$(includes "$folder" | grep -vE "#\s*include\s*[\"<]($allowed)")"
}

# The headers a game folder may take from the system: the C++ library's own (no
# extension) and the compiler's intrinsics. The C library's headers come through their
# C++ names.
system_headers() {
  local f
  for f in "${game_folders[@]}"; do
    git grep -nE '^\s*#\s*include\s*<' -- "$f" | grep -vE "#\s*include\s*<($ours|[a-z_]+>|[a-z0-9]*intrin\.h>)"
  done
}

# reaches FROM...: every file of ours that FROM's files include, directly or through
# other files of ours, one per line.
reaches() {
  declare -A seen=()
  local queue=("$@") file inc
  while ((${#queue[@]})); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r inc; do
      [[ -n $inc && -z ${seen[$inc]:-} && -f $inc ]] || continue
      seen[$inc]=1
      queue+=("$inc")
    done < <(grep -hoE "^\s*#\s*include\s*[\"<]$ours[^\">]*" "$file" 2>/dev/null | sed -E 's/.*[\"<]//')
  done
  printf '%s\n' "${!seen[@]}"
}

only host host/
only platform host/ platform/ programs/variant.h
only core host/ platform/ core/ programs/variant.h
# sound/ sits beside the game folders but plays what they decide: it reads the creature
# tables for its sample sets and nothing else above the ground.
only sound sound/ core/ platform/ host/ programs/variant.h creatures/creature_graphics.h creatures/effects.h \
  creatures/creature_kinds.h
report "sound/ reaches nothing in kernel/, even through other folders:" \
  "$(reaches $(git ls-files sound) | grep '^kernel/' | sort)"
report "only host/ includes the system's or outside libraries' headers:" "$(system_headers)"
[[ $status -eq 0 ]] && echo "floors: every floor includes only itself and the floors below"
exit $status
