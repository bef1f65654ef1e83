#!/usr/bin/env bash
# Plays every kit level (both builds) and every runner scenario a long way, three times
# each: as it is, with the game seed changed after turn 0 and after turn 5 (--diverge).
# Each game checks its structure's indices and lists every 100 turns as a load does
# (--check-lists) and saves every SAVE_EVERY turns, and plays on past TURNS to a turn
# after its last save (up to 1,000 turns more, fewer than SAVE_EVERY); then every save it
# was to write is loaded and plays the next SAVE_EVERY turns (to where the first game
# stopped), which must print the same turn numbers and checksum bytes as the game that did
# not stop. The checksum byte is what the machines of a game compare to find one out of
# step: what a save must keep. The things checksum is not compared: it counts effect
# elements too, whose jitter comes from display randoms, which are each machine's own
# and which a save does not keep (a loaded game draws them from its display seed anew).
# One line a game, then the totals; exit 1 when a game broke a list, a runner failed
# (a save it could not write among others), a save it was to write is missing or was
# refused, or a loaded game played otherwise.
# Not part of CI: with the default 60,000 turns it takes about an hour of one core's time
# per dozen games.
#
#   tools/long_games.sh [TURNS [JOBS [FILTER [SAVE_EVERY]]]]
#     TURNS       turns per game (default 60000)
#     JOBS        games at once (default: the machine's cores)
#     FILTER      an extended regular expression; only the games whose names match
#     SAVE_EVERY  turns between saves (default 5000)
# The runners are GH_RUNNER and GH_RUNNER_BASE, else the release build's.
set -uo pipefail
cd "$(dirname "$0")/.."
turns="${1:-60000}"
jobs="${2:-$(nproc)}"
filter="${3:-.}"
save_every="${4:-5000}"
export GH_LONG_RUNNER="${GH_RUNNER:-$PWD/build/release/tools/runner/gh_runner}"
export GH_LONG_RUNNER_BASE="${GH_RUNNER_BASE:-$PWD/build/release/tools/runner/gh_runner_base}"
# Past the last save the first game plays on, so that every save has turns to compare.
tail_turns=$((save_every - 1 < 1000 ? save_every - 1 : 1000))
export GH_LONG_TURNS=$((turns + tail_turns)) GH_LONG_SAVE_EVERY="$save_every"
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
  # Every save it was to write: one after each SAVE_EVERY turns it played.
  local saves=0 alike=0 problems="" at
  for ((at = GH_LONG_SAVE_EVERY; at <= played; at += GH_LONG_SAVE_EVERY)); do
    saves=$((saves + 1))
    if [[ ! -s $dir/save$at.sav ]]; then
      problems+=" save $at: missing;"
      continue
    fi
    local rest=$((played - at))
    ((rest > GH_LONG_SAVE_EVERY)) && rest=$GH_LONG_SAVE_EVERY
    # A level that ended on a save's turn leaves it nothing to compare: it must still load.
    ((rest == 0)) && rest=1
    "$runner" --data "$kit" --load "$dir/save$at.sav" --turns "$rest" --check-lists 100 "$@" \
      >"$dir/load$at" 2>"$dir/loaderr$at"
    local lrc=$?
    # The turn numbers and checksum bytes of turns at, at + 1, ... of both games; the loaded
    # game may stop where the level ended, as the first did.
    awk '/^[0-9]+ / { print $1, $2 }' "$dir/load$at" >"$dir/loaded$at"
    ((at == played)) && : >"$dir/loaded$at"
    awk -v from="$at" -v n="$(wc -l <"$dir/loaded$at")" '/^[0-9]+ / && $1 >= from && $1 < from + n { print $1, $2 }' \
      "$dir/out" >"$dir/kept$at"
    if [[ $lrc -eq 0 && ( -s $dir/loaded$at || $at -eq $played ) ]] && cmp -s "$dir/kept$at" "$dir/loaded$at"; then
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
