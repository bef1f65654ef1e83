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
. "$(dirname "$(realpath "$0")")/../tests/program_smoke/xvfb_session.sh"
xvfb_demo xvfb-run "$1" "$2" "$3" "$4"
export ASAN_OPTIONS="$ASAN_OPTIONS:log_path=$out/asan"
levels="$demo/LEVELS"
for f in "$levels"/MAP00012.* "$levels"/map00012.*; do
  base=$(basename "$f")
  cp "$f" "$levels/${base/00012/00001}"
done
xvfb_play "$out/shots.log" '
  step_wait=0.15
  to_campaign_map
  shot campaign 0
  before=$(digest)
  click 310 222                            # the first flag: the level
  changed_from "$before" 60; sleep 8       # the level loads, then the view settles
  shot isometric 0
  before=$(digest); press m; changed_from "$before" 20; shot map 2   # the parchment map
  before=$(digest); press m; changed_from "$before" 20              # back to the dungeon
'
status=0
for stop in isometric map; do
  lit=$(sed -n "s/^$stop: .*, \([0-9]*\) pixels not black/\1/p" "$out/shots.log")
  if [ -z "$lit" ] || [ "$lit" -lt 20000 ]; then echo "FAIL: $stop shows too little (${lit:-no shot})"; status=1; fi
done
ls "$out"/*.png
exit $status
