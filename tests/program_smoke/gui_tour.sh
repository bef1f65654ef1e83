#!/usr/bin/env bash
# Plays the demo under a virtual X server as a person would, with xdotool, and writes a
# screenshot of each stop: the main menu, the campaign map, the level, the side panel's
# five tabs, and the options menu.
#   gui_tour.sh GH_DATAKIT PROGRAM X_CAPTURE OUT_DIR
# Not a CTest test: a loaded machine can stretch its waits. Look at the pictures.
#
# The game's pointer moves by the system cursor's motion (it warps the cursor back to
# the window's centre near an edge), so the tour moves in small relative steps and keeps
# the pointer's position itself: from a corner in the front end, from the centre where
# the campaign map and the level put it.
set -euo pipefail
datakit=$(realpath "$1") program=$(realpath "$2") capture=$(realpath "$3") out=$(realpath -m "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
"$datakit" "$work/demo" >/dev/null
ln -s "$program" "$work/demo/gloomhold_xp"
export GH_CAPTURE="$capture" GH_OUT="$out" GH_DEMO="$work/demo"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
xvfb-run -a -s "-screen 0 640x480x24" bash -c '
  set -u
  cd "$GH_DEMO"
  SDL_AUDIODRIVER=dummy ./gloomhold_xp -nointro -nosound &
  pid=$!
  px=0 py=0
  step() { xdotool mousemove_relative -- "$1" "$2"; sleep 0.08; }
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
    move_to "$1" "$2"; sleep 0.2
    xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
  }
  shot() { sleep "${2:-1}"; "$GH_CAPTURE" "$GH_OUT/$1.png"; }
  sleep 5                                  # legal and loading screens
  xdotool mousemove 320 240; sleep 0.2
  for i in $(seq 24); do step -40 -40; done  # the pointer into the top-left corner
  px=0 py=0
  move_to 320 104; shot main_menu 0.5      # "Start campaign" lit under the pointer
  click 320 334; shot options 1            # the options menu, then back
  click 320 428; sleep 1                   # Back
  click 320 104; shot campaign_map 4
  px=320 py=240                            # the map centres the pointer
  click 310 222; shot level 7              # the first flag
  # In play the pointer keeps to the 640 x 400 picture, 40 lines down: into its corner
  # again (the view scrolls meanwhile, which does not matter here).
  for i in $(seq 24); do step -40 -40; done
  px=0 py=40
  # The tabs: 28 units apart from x 0 at y 154 of the picture.
  for i in 0 1 2 3 4; do click $(( 28 * i + 14 )) 211; shot "tab_$i" 1; done
  kill -TERM $pid
  wait $pid
  echo "program exit status $?"
'
ls "$out"/*.png
