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
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:log_path=$out/asan"
xvfb-run -a -s "-screen 0 640x480x24" bash -c '
  set -u
  cd "$GH_DEMO"
  SDL_AUDIODRIVER=dummy ./gloomhold_xp -nointro -nosound &
  pid=$!
  px=0 py=0
  step() { xdotool mousemove_relative -- "$1" "$2"; sleep 0.15; }
  move_to() {
    local dx=$(( $1 - px )) dy=$(( $2 - py )) sx sy
    while [ $dx -ne 0 ] || [ $dy -ne 0 ]; do
      sx=$(( dx > 40 ? 40 : (dx < -40 ? -40 : dx) )); sy=$(( dy > 40 ? 40 : (dy < -40 ? -40 : dy) ))
      step $sx $sy
      dx=$(( dx - sx )); dy=$(( dy - sy ))
    done
    px=$1 py=$2
  }
  click() {
    move_to "$1" "$2"; sleep 0.3
    xdotool mousedown "${3:-1}"; sleep 0.2; xdotool mouseup "${3:-1}"
  }
  corner() { for i in $(seq 24); do step -40 -40; done; px=0 py=${1:-0}; }
  shot() { local name=$1; sleep "$2"; "$GH_CAPTURE" "$GH_OUT/$name.png" | sed "s/^/$name: /"; }
  key() { xdotool keydown "$1"; sleep 0.3; xdotool keyup "$1"; }
  digest() { "$GH_CAPTURE" "$GH_WORK/probe.png" 0 0 640 480 | sed -n "s/^region //p"; }
  sleep 15                                 # legal and loading screens
  # Relative moves can be lost on a busy machine: each click that should change the
  # picture is tried again from the corner until it does.
  for try in 1 2 3; do
    xdotool mousemove 320 240; sleep 0.3
    corner
    move_to 320 104; sleep 1; before=$(digest)
    click 320 104; sleep 6                 # "Start campaign": the campaign map
    [ "$(digest)" != "$before" ] && break
  done
  shot campaign 0
  px=320 py=240                            # the map centres the pointer
  click 310 222; sleep 20                  # the first flag: the level
  shot isometric 1
  key m; shot map 4                        # the parchment map
  key m; sleep 4                           # back to the dungeon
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
