#!/usr/bin/env bash
# Plays every kit level (both builds) and every runner scenario a long way, three times
# each: as it is, with the game seed changed after turn 0 and after turn 5 (--diverge).
# Each game checks its structure's indices and lists every 100 turns as a load does
# (--check-lists) and saves every 5,000 turns; then each save is loaded and plays the
# next 5,000 turns, which must print the same turn lines (the turn's checksum byte and
# things checksum) as the game that did not stop. One line a game, then the totals;
# exit 1 when a game broke a list, a save was refused or a loaded game played otherwise.
# Not part of CI: with the default 60,000 turns it takes about an hour of one core's time
# per dozen games.
#
#   tools/long_games.sh [TURNS [JOBS [FILTER]]]
#     TURNS   turns per game (default 60000); saves every 5,000 of them
#     JOBS    games at once (default: the machine's cores)
#     FILTER  an extended regular expression; only the games whose names match
# The runners are GH_RUNNER and GH_RUNNER_BASE, else the release build's.
set -uo pipefail
cd "$(dirname "$0")/.."
turns="${1:-60000}"
jobs="${2:-$(nproc)}"
filter="${3:-.}"
export GH_LONG_RUNNER="${GH_RUNNER:-$PWD/build/release/tools/runner/gh_runner}"
export GH_LONG_RUNNER_BASE="${GH_RUNNER_BASE:-$PWD/build/release/tools/runner/gh_runner_base}"
export GH_LONG_TURNS="$turns" GH_LONG_SAVE_EVERY=5000
if [[ ! -x "$GH_LONG_RUNNER" ]]; then
  echo "long games: no runner at $GH_LONG_RUNNER (build the release preset, or set GH_RUNNER)" >&2
  exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export GH_LONG_WORK="$work"
"$GH_LONG_RUNNER" --data "$work/kit" --write-kit --turns 0 >/dev/null || exit 2
if [[ -x "$GH_LONG_RUNNER_BASE" ]]; then
  "$GH_LONG_RUNNER_BASE" --data "$work/kit_base" --write-kit --turns 0 >/dev/null || exit 2
fi

# long_game NAME BUILD DIVERGE ARGS...: plays one game, loads each of its saves, prints
# one line. BUILD is xp or base; DIVERGE is a turn or "none".
long_game() {
  local name=$1 build=$2 diverge=$3
  shift 3
  local runner=$GH_LONG_RUNNER kit=$GH_LONG_WORK/kit
  if [[ $build == base ]]; then runner=$GH_LONG_RUNNER_BASE kit=$GH_LONG_WORK/kit_base; fi
  local dir=$GH_LONG_WORK/$name
  mkdir -p "$dir"
  # A game of its own data folder: the runner saves and loads through one slot of it.
  cp -r "$kit" "$dir/kit"
  kit=$dir/kit
  local extra=()
  [[ $diverge != none ]] && extra=(--diverge "$diverge")
  "$runner" --data "$kit" --turns "$GH_LONG_TURNS" --check-lists 100 \
    --save-every "$GH_LONG_SAVE_EVERY" "$dir/save" "${extra[@]}" "$@" >"$dir/out" 2>"$dir/err"
  local rc=$?
  local played broken
  played=$(grep -cE '^[0-9]+ ' "$dir/out")
  broken=$(grep '^lists_broken ' "$dir/out")
  if [[ -n $broken ]]; then
    echo "$name: FAIL ${broken#lists_broken } (after $played turns)"
    return
  fi
  if [[ $rc -ne 0 ]]; then
    echo "$name: FAIL exit $rc after $played turns: $(tail -1 "$dir/err")"
    return
  fi
  local saves=0 alike=0 problems=""
  local save
  for save in $(ls "$dir" | grep -E '^save[0-9]+\.sav$' | sort -V); do
    local at=${save#save}
    at=${at%.sav}
    saves=$((saves + 1))
    local rest=$((GH_LONG_TURNS - at))
    ((rest > GH_LONG_SAVE_EVERY)) && rest=$GH_LONG_SAVE_EVERY
    ((rest <= 0)) && { alike=$((alike + 1)); continue; }
    "$runner" --data "$kit" --load "$dir/$save" --turns "$rest" --check-lists 100 "$@" \
      >"$dir/load$at" 2>"$dir/loaderr$at"
    local lrc=$?
    # The lines of turns at, at + 1, ... of both games; the loaded game may stop where the
    # level ended, as the first did.
    awk '/^[0-9]+ / { print $1, $2, $3 }' "$dir/load$at" >"$dir/loaded$at"
    awk -v from="$at" -v n="$(wc -l <"$dir/loaded$at")" '/^[0-9]+ / && $1 >= from && $1 < from + n { print $1, $2, $3 }' \
      "$dir/out" >"$dir/kept$at"
    if [[ $lrc -eq 0 && -s "$dir/loaded$at" ]] && cmp -s "$dir/kept$at" "$dir/loaded$at"; then
      alike=$((alike + 1))
    else
      local first
      first=$(diff "$dir/kept$at" "$dir/loaded$at" | grep -m1 -E '^[<>]' || true)
      problems+=" save $at: exit $lrc ${first:-$(tail -1 "$dir/loaderr$at")};"
    fi
  done
  if [[ -n $problems ]]; then
    echo "$name: FAIL $played turns, lists whole, saves $alike/$saves alike:$problems"
  else
    echo "$name: ok $played turns, lists whole, saves $alike/$saves load and play on alike"
  fi
  rm -rf "$dir"/*.sav "$dir/kit"
}
export -f long_game

# The games: NAME BUILD ARGS. Scenarios played by several humans elsewhere play with one
# here, as a loaded save is a one-player game.
games() {
  local level
  for level in $(seq 1 21); do echo "level$level xp --level $level"; done
  if [[ -x "$GH_LONG_RUNNER_BASE" ]]; then
    for level in $(seq 1 21); do echo "base-level$level base --level $level"; done
  fi
  cat <<'LIST'
imps xp --level 6 --imps
rooms xp --level 10 --rooms
tools xp --tools
hand xp --hand
entrances xp --entrances
kinds xp --kinds
last-heart xp --last-heart
gui-clicks xp --level 9 --gui-clicks --clock 40 --display-seed 5
first-person xp --level 2 --first-person
foundations xp --level 17 --first-person
map-lens xp --level 12 --map-lens
powers xp --level 4 --powers
LIST
}

games | while read -r name build args; do
  for diverge in none 0 5; do
    full="$name-diverge-$diverge"
    [[ $diverge == none ]] && full=$name
    echo "$full" | grep -qE "$filter" || continue
    echo "$full $build $diverge $args"
  done
done | xargs -P "$jobs" -L 1 bash -c 'long_game "$@"' _ | sort -V | tee "$work/lines"
total=$(wc -l <"$work/lines")
failed=$(grep -c ': FAIL' "$work/lines")
echo "long games: $total played, $((total - failed)) whole with every save alike, $failed failed"
[[ $failed -eq 0 ]]
