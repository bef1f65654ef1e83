#!/usr/bin/env bash
# tools/check_floors.sh on a small tree of its own: the tree as made passes, and each
# include planted below breaks a rule, so the check must fail and name its line.
#
#   check_floors_test.sh PATH_OF_CHECK_FLOORS_SH
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# make_tree: a few files on each floor, the check in tools/, every file tracked.
make_tree() {
  rm -rf "$work/tree"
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

# plant FILE LINE EXPECTED: FILE with LINE added fails the check, which prints EXPECTED.
plant() {
  make_tree
  echo "$2" >>"$1"
  git add "$1"
  local out rc
  out=$(tools/check_floors.sh 2>&1)
  rc=$?
  if [[ $rc -eq 0 || $out != *"$3"* ]]; then
    echo "planted $2 in $1: the check gave $rc and did not print \"$3\":"
    echo "$out"
    failures=$((failures + 1))
  fi
}

# Climbs, even within a floor.
plant core/STRUCTS.h '#include "../kernel/GAME.h"' 'core/STRUCTS.h:3: ../kernel/GAME.h'
plant core/records/room.h '#include "../STRUCTS.h"' 'core/records/room.h:2: ../STRUCTS.h'
plant tests/kernel/GAME_test.cpp '#include "../support/temp_dir.h"' 'tests/kernel/GAME_test.cpp:3: ../support/temp_dir.h'
# System headers in quotes, and a name that is beside the file only on another floor.
plant kernel/GAME.h '#include "stdio.h"' 'kernel/GAME.h:3: stdio.h'
plant host/files.h '#include "unistd.h"' 'host/files.h:3: unistd.h'
plant core/STRUCTS.h '#include "GAME_turn.h"' 'core/STRUCTS.h:3: GAME_turn.h'
# A floor reaching up, written either way.
plant core/STRUCTS.h '#include <kernel/GAME.h>' 'core/STRUCTS.h:3: includes kernel/GAME.h'
plant platform/Kyfile.h '#include "core/STRUCTS.h"' 'platform/Kyfile.h:2: includes core/STRUCTS.h'
plant host/files.h '#include "platform/Kyfile.h"' 'host/files.h:3: includes platform/Kyfile.h'
plant sound/sound.h '#include "kernel/GAME_turn.h"' 'sound/sound.h:2: includes kernel/GAME_turn.h'
# sound/ reaching the kernel through a file it may include.
plant creatures/creature_kinds.h '#include "kernel/GAME.h"' $'kernel/GAME.h\nkernel/GAME_turn.h'
# A system header outside host/.
plant kernel/GAME.h '#include <SDL.h>' 'kernel/GAME.h:3: <SDL.h>'

((failures == 0)) && echo "check_floors: every planted include fails the check, and the tree without them passes"
exit $((failures > 0))
