#!/usr/bin/env bash
# Writes docs/modules.md from the tree: one line per module (a header and the source file
# of the same name, or either alone), floor by floor, saying what the module holds in the
# first sentence of its header's opening comment (of its source file's when it has no
# header). The page is never edited by hand, so it cannot drift from the code.
#
#   tools/modules_doc.sh           rewrites docs/modules.md
#   tools/modules_doc.sh --check   fails, showing the difference, when docs/modules.md is
#                                  not what the tree gives
#
# Either way it fails when a module has no opening comment, or when a folder holding code
# belongs to no floor below.
set -euo pipefail
cd "$(dirname "$0")/.."

# The floors from the bottom up: a name, what the floor is, and its folders in order.
# Folders that do not exist are passed over.
floors=(
  "host|The only code that includes SDL, the operating system, sockets, termios, FFmpeg or ENet headers; each service has a real back end and a null twin for tests (docs/host.md).|host host/posix host/sdl host/null"
  "platform|The platform library the game is written against (the \`Ky\` interface and the screen object), over host/.|platform"
  "core|The ground of the game: the game structure and its records, their accessors and tables, random numbers, angles, distances, the heap manager and the settings. It includes nothing above itself.|core core/records"
  "game|The game folders, above the ground: the upper kernel (the turn, set-up, saves, packets, the per-class updates), then the map, creatures, rooms, drawing, menus, the level script and the computer players.|kernel world creatures rooms render gui script computer"
  "beside the game|Positional sound and the announcer, the network interface and its transports, and what only the base build holds.|sound network base"
  "programs|The entry of the two programs and the build constants.|programs"
  "tools|The tree's own programs: the data kit and its levels, the headless runner, the serial bridge.|tools/datakit tools/datakit/levels tools/runner tools/serial_bridge"
)
# Folders of code that no floor holds: tests, benchmarks and fuzz harnesses.
not_modules='^(tests|bench|fuzz)(/|$)'

fail() {
  echo "modules_doc: $*" >&2
  exit 1
}

# The first sentence of a file's opening comment (the // lines after any #pragma once),
# on one line.
first_sentence() {
  awk '
    !started && (/^#pragma once/ || /^[[:space:]]*$/) { next }
    /^\/\// { sub(/^\/\/ ?/, ""); text = text (text == "" ? "" : " ") $0; started = 1; next }
    { exit }
    END { print text }' "$1" |
    sed -E 's/^([^.]*([.][^ ][^.]*)*[.])( .*)?$/\1/'
}

# Every file of code in the work tree that git keeps or would keep.
code_files() { git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' | sort -u; }

generate() {
  local all dirs covered=" " floor name about folders dir module files text
  all=$(code_files)
  dirs=$(sed -E 's#/[^/]+$##' <<<"$all" | sort -u | grep -vE "$not_modules" || true)
  cat <<'EOF'
# Modules

What each module of the tree holds, one line each: a module is a header and the source
file of the same name, or either alone. The line is the first sentence of the opening
comment of the module's header (of its source file when it has none), so this page is
written by `tools/modules_doc.sh` and never by hand: to change a line, change that
comment and run the script. `.ci/run` runs `tools/modules_doc.sh --check`, which fails
when this page is not what the tree gives. Names follow docs/file_names.md.

The modules stand on floors, from the bottom up. Tests, benchmarks and fuzz harnesses
are not listed.
EOF
  for floor in "${floors[@]}"; do
    IFS='|' read -r name about folders <<<"$floor"
    printf '\n## %s\n\n%s\n' "$name" "$about"
    for dir in $folders; do
      covered+="$dir "
      files=$(grep -E "^$dir/[^/]+$" <<<"$all" || true)
      [ -n "$files" ] || continue
      printf '\n### %s/\n\n' "$dir"
      for module in $(sed -E 's#.*/##; s#\.(h|cpp)$##' <<<"$files" | LC_ALL=C sort -fu); do
        local h="$dir/$module.h" c="$dir/$module.cpp" kinds=""
        grep -qxF "$h" <<<"$files" && kinds+="h"
        grep -qxF "$c" <<<"$files" && kinds+="${kinds:+, }cpp"
        if [ -f "$h" ]; then text=$(first_sentence "$h"); else text=$(first_sentence "$c"); fi
        [ -n "$text" ] || fail "$dir/$module has no opening comment saying what it holds"
        printf -- '- `%s` (%s): %s\n' "$module" "$kinds" "$text"
      done
    done
  done
  for dir in $dirs; do
    [[ "$covered" == *" $dir "* ]] || fail "$dir holds code but no floor in tools/modules_doc.sh"
  done
}

page=docs/modules.md
case "${1:-}" in
  "")
    text=$(generate)
    printf '%s\n' "$text" >"$page"
    ;;
  --check)
    text=$(generate)
    if ! diff -u "$page" <(printf '%s\n' "$text"); then
      fail "$page is not what the tree gives: run tools/modules_doc.sh"
    fi
    ;;
  *)
    fail "usage: tools/modules_doc.sh [--check]"
    ;;
esac
