#!/usr/bin/env bash
# Plays the kit's "Lenses and traps" level under a virtual X server as a person would,
# with keys and clicks from xdotool, and saves screenshots of the picture: the
# isometric view at the level's start and the parchment map (M). Each shot's
# lit-pixel count goes to shots.log and a shot that shows too little fails the script;
# it exits 77 (skipped) when no virtual X server can start or xdotool is missing.
#   screenshots.sh GH_DATAKIT PROGRAM X_CAPTURE OUT_DIR
#
# The level is played from the campaign's first flag: the script's demo directory
# holds it in place of the first level. The game's pointer follows the system
# cursor's relative motion, so the script keeps the pointer's position itself.
set -euo pipefail
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "no xvfb-run or xdotool: skipped"; exit 77; }
xvfb-run -a -s "-screen 0 640x480x24" true >/dev/null 2>&1 || { echo "no virtual X server: skipped"; exit 77; }
datakit=$(realpath "$1") program=$(realpath "$2") capture=$(realpath "$3") out=$(realpath -m "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
rm -f "$out"/*.png "$out"/asan.*
"$datakit" "$work/demo" >/dev/null
levels="$work/demo/LEVELS"
for f in "$levels"/MAP00012.* "$levels"/map00012.*; do
  base=$(basename "$f")
  cp "$f" "$levels/${base/00012/00001}"
done
ln -s "$program" "$work/demo/gloomhold_xp"
export GH_CAPTURE="$capture" GH_OUT="$out" GH_DEMO="$work/demo" GH_WORK="$work"
export GH_POINTER="$(dirname "$(realpath "$0")")/../tests/program_smoke/pointer.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:log_path=$out/asan"
xvfb-run -a -s "-screen 0 640x480x24" bash -c '
  set -u
  cd "$GH_DEMO"
  SDL_AUDIODRIVER=dummy ./gloomhold_xp -nointro -nosound &
  pid=$!
  . "$GH_POINTER"
  step_wait=0.15
  digest() { "$GH_CAPTURE" "$GH_WORK/probe.png" 0 0 640 480 | sed -n "s/^region //p"; }
  # Waits, up to $2 seconds, until the screen differs from the digest $1 and then
  # a second more: the picture animates, so only the first change counts.
  changed_from() {
    local t=0
    while [ $t -lt $(( $2 * 2 )) ]; do
      [ "$(digest)" != "$1" ] && { sleep 1; return 0; }
      sleep 0.5; t=$(( t + 1 ))
    done
    echo "no change after $2 s"; return 1
  }
  changed_from "$(digest)" 60              # legal screen
  sleep 12                                 # legal and loading screens run on timers
  # Relative moves can be lost on a busy machine: each click that should change the
  # picture is tried again from the corner until it does.
  for try in 1 2 3; do
    xdotool mousemove 320 240; sleep 0.3
    corner
    move_to 320 104; sleep 1; before=$(digest)
    click 320 104                          # "Start campaign": the campaign map
    changed_from "$before" 20 && break
  done
  shot campaign 2
  px=320 py=240                            # the map centres the pointer
  before=$(digest)
  click 310 222                            # the first flag: the level
  changed_from "$before" 60; sleep 8       # the level loads, then the view settles
  shot isometric 0
  before=$(digest); press m; changed_from "$before" 20; shot map 2   # the parchment map
  before=$(digest); press m; changed_from "$before" 20              # back to the dungeon
  kill -TERM $pid
  wait $pid
  echo "program exit status $?"
' | tee "$out/shots.log"
status=0
for stop in isometric map; do
  lit=$(sed -n "s/^$stop: .*, \([0-9]*\) pixels not black/\1/p" "$out/shots.log")
  if [ -z "$lit" ] || [ "$lit" -lt 20000 ]; then echo "FAIL: $stop shows too little (${lit:-no shot})"; status=1; fi
done
ls "$out"/*.png
exit $status
