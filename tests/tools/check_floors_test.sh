#!/usr/bin/env bash
# tools/check_floors.sh on a small tree of its own: the tree as made passes, and each
# include planted in it below breaks a rule, so the check must fail and name its line.
#
#   check_floors_test.sh PATH_OF_CHECK_FLOORS_SH
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# make_tree: a few files on each floor, the check in tools/, every file tracked.
make_tree() {
  mkdir -p "$work/tree/tools"
  cp "$check" "$work/tree/tools/check_floors.sh"
  cd "$work/tree" || exit 1
  put host/files.h '#include <unistd.h>' '#include <string>'
  put platform/Kyfile.h '#include "host/files.h"'
  put core/STRUCTS.h '#include <cstdint>' '#include "platform/Kyfile.h"'
  put core/records/room.h '#include "core/STRUCTS.h"'
  put kernel/GAME.h '#include "GAME_turn.h"' '#include <vector>'
  put kernel/GAME_turn.h '#include "core/STRUCTS.h"'
  put creatures/creature_kinds.h '#include "core/STRUCTS.h"'
  put sound/sound.cpp '#include "creatures/creature_kinds.h"' '#include "sound/sound.h"'
  put sound/sound.h '#include <cstdint>'
  put tests/kernel/GAME_test.cpp '#include "kernel/GAME.h"' '#include "support/temp_dir.h"'
  put tests/support/temp_dir.h '#include <string>'
  git -c init.defaultBranch=main init -q . && git add -A
}
# put FILE LINE...: writes the lines as FILE.
put() {
  mkdir -p "$(dirname "$1")"
  printf '%s\n' "${@:2}" >"$1"
}

make_tree
if ! out=$(tools/check_floors.sh 2>&1); then
  echo "the tree as made fails the check:"
  echo "$out"
  failures=1
fi

# Every include below breaks a rule; the check of the tree holding them all must fail
# and print each one's line.
expected=()
# plant FILE LINE WHAT: adds LINE to FILE; the check prints FILE:N: WHAT for it.
plant() {
  echo "$2" >>"$1"
  expected+=("$1:$(wc -l <"$1"): $3")
}
# Climbs, even within a floor.
plant core/STRUCTS.h '#include "../kernel/GAME.h"' '../kernel/GAME.h'
plant core/records/room.h '#include "../STRUCTS.h"' '../STRUCTS.h'
plant tests/kernel/GAME_test.cpp '#include "../support/temp_dir.h"' '../support/temp_dir.h'
# System headers in quotes, and a name that is beside the file only on another floor.
plant kernel/GAME.h '#include "stdio.h"' 'stdio.h'
plant host/files.h '#include "unistd.h"' 'unistd.h'
plant core/STRUCTS.h '#include "GAME_turn.h"' 'GAME_turn.h'
# A floor reaching up, written either way.
plant core/STRUCTS.h '#include <kernel/GAME.h>' 'includes kernel/GAME.h'
plant platform/Kyfile.h '#include "core/STRUCTS.h"' 'includes core/STRUCTS.h'
plant host/files.h '#include "platform/Kyfile.h"' 'includes platform/Kyfile.h'
plant sound/sound.h '#include "kernel/GAME_turn.h"' 'includes kernel/GAME_turn.h'
# A system header outside host/.
plant kernel/GAME.h '#include <SDL.h>' '<SDL.h>'
# sound/ reaching the kernel through a file it may include: the reached files are listed.
echo '#include "kernel/GAME.h"' >>creatures/creature_kinds.h
expected+=($'sound/ reaches nothing in kernel/, even through other folders:\nkernel/GAME.h\n')

git add -A
if out=$(tools/check_floors.sh 2>&1); then
  echo "the check passes the tree with every planted include"
  failures=1
fi
for line in "${expected[@]}"; do
  if [[ $out != *"$line"* ]]; then
    echo "the check does not print \"$line\""
    failures=1
  fi
done
((failures)) && echo "$out"

((failures == 0)) && echo "check_floors: every planted include fails the check, and the tree without them passes"
exit $failures
