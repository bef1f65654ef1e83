#!/usr/bin/env bash
# Keeps the floors of docs/floors.md: a folder below the game folders includes only its
# own floor and the ones under it, sound/ reaches the kernel only through core/, and only
# host/ includes the system's and outside libraries' headers. An include counts whether
# it is written with quotes or angle brackets, and a quoted one counts as the file of the
# tree it names: it may not climb ("../"), and it must name a file of the tree, so that
# neither a climb nor a system header written in quotes passes unseen.
# Prints every include line that breaks a rule, and fails.
#
#   tools/check_floors.sh
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
# The tree's top folders: an include whose path starts with one names a file of ours.
ours='(host|platform|core|kernel|world|creatures|rooms|render|gui|script|computer|sound|network|base|programs|tools|tests|bench|fuzz)/'
game_folders='(platform|core|kernel|world|creatures|rooms|render|gui|script|computer|sound|network|base|programs)/'

# report RULE LINES: prints the lines under their rule when there are any.
report() {
  [[ -z "$2" ]] && return
  echo "floors: $1"
  echo "$2"
  status=1
}

# Every include line of the tree's C++ files, one per line as FILE:LINE:KIND:WRITTEN:NAMED,
# KIND a quote or "<", WRITTEN the path as written and NAMED the file of the tree it names
# (empty for a system header). A quoted include is looked for as the compiler does: beside
# the including file, then in the include folders (the top of the tree, and tests/ and
# tests/world/ for the tests, benches and fuzz harnesses).
include_table=$(git grep -nE '^\s*#\s*include\s*["<]' -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp' |
  awk -v ours="^$ours" '
    NR == FNR { tracked[$0] = 1; next }
    {
      split($0, part, ":")
      file = part[1]; line = part[2]
      match($0, /include[ \t]*["<][^">]*/)
      text = substr($0, RSTART, RLENGTH)
      match(text, /["<]/)
      kind = substr(text, RSTART, 1)
      written = substr(text, RSTART + 1)
      named = ""
      if (kind == "<") {
        if (written ~ ours) named = written
      } else {
        dir = ""
        if (match(file, /.*\//)) dir = substr(file, 1, RLENGTH)
        n = split(dir " . " (file ~ /^(tests|bench|fuzz)\// ? "tests/ tests/world/" : ""), places, " ")
        for (i = 1; i <= n && named == ""; i++) {
          candidate = (places[i] == "." ? "" : places[i]) written
          if (candidate in tracked) named = candidate
        }
      }
      print file ":" line ":" kind ":" written ":" named
    }' <(git ls-files) -)

# rows FOLDER: the table's rows of FOLDER's files that name a file of ours.
rows() {
  awk -F: -v folder="$1/" 'index($1, folder) == 1 && $5 != ""' <<<"$include_table"
}
# only FOLDER ALLOWED...: each file of ours that FOLDER's files include starts with one of
# the ALLOWED paths: a folder with its slash, or a file.
only() {
  local folder=$1
  shift
  report "$folder/ includes only $*:" "$(rows "$folder" | awk -F: -v allowed="$*" '
    BEGIN { n = split(allowed, a, " ") }
    {
      for (i = 1; i <= n; i++)
        if (a[i] ~ /\/$/ ? index($5, a[i]) == 1 : $5 == a[i]) next
      print $1 ":" $2 ": includes " $5
    }')"
}

# reaches FROM...: every file of ours that FROM's files include, directly or through
# other files of ours, one per line.
reaches() {
  declare -A seen=() named_by=()
  local file line kind written named queue=("$@")
  while IFS=: read -r file line kind written named; do
    [[ -n $named ]] && named_by[$file]+="$named "
  done <<<"$include_table"
  while ((${#queue[@]})); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    for named in ${named_by[$file]:-}; do
      [[ -z ${seen[$named]:-} ]] || continue
      seen[$named]=1
      queue+=("$named")
    done
  done
  printf '%s\n' "${!seen[@]}"
}

# Includes that climb, and quoted ones that name no file of the tree: a climb hides which
# floor a file reaches, and a system header in quotes hides that it is the system's.
report "no include climbs out of its folder (\"../\"):" \
  "$(awk -F: '$4 ~ /(^|\/)\.\.(\/|$)/ { print $1 ":" $2 ": " $4 }' <<<"$include_table")"
report "a quoted include names a file of the tree (the system's headers take angle brackets):" \
  "$(awk -F: '$3 == "\"" && $5 == "" && $4 !~ /(^|\/)\.\.(\/|$)/ { print $1 ":" $2 ": " $4 }' <<<"$include_table")"

only host host/
only platform host/ platform/ programs/variant.h
only core host/ platform/ core/ programs/variant.h
# sound/ sits beside the game folders but plays what they decide: it reads the creature
# tables for its sample sets and nothing else above the ground.
only sound sound/ core/ platform/ host/ programs/variant.h creatures/creature_graphics.h creatures/effects.h \
  creatures/creature_kinds.h
report "sound/ reaches nothing in kernel/, even through other folders:" \
  "$(reaches $(git ls-files sound) | grep '^kernel/' | sort)"
# The headers a game folder may take from the system: the C++ library's own (no
# extension) and the compiler's intrinsics. The C library's headers come through their
# C++ names.
report "only host/ includes the system's or outside libraries' headers:" \
  "$(awk -F: -v folders="^$game_folders" '$1 ~ folders && $3 == "<" && $5 == "" &&
       $4 !~ /^([a-z_]+|[a-z0-9]*intrin\.h)$/ { print $1 ":" $2 ": <" $4 ">" }' <<<"$include_table")"
[[ $status -eq 0 ]] && echo "floors: every floor includes only itself and the floors below"
exit $status
