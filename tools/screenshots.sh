#!/usr/bin/env bash
# Plays the kit's "Lenses and traps" level under a virtual X server as a person would,
# with keys and clicks from xdotool, and saves screenshots of the picture: the
# isometric view at the level's start, the parchment map (M) and the treasury (T) in the
# isometric and the front view (options, graphics, the view cycle), and first person
# through the ripple lens of a possessed creature. Each shot's
# lit-pixel count goes to shots.log; a shot that shows too little, or a step that leaves
# the picture as it was, fails the script. It exits 77 (skipped) when no virtual X
# server can start or xdotool is missing.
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
  # The pointer back into the picture corner, where the relative moves start again (the
  # view scrolls meanwhile), then the view to the treasury.
  to_treasury() { corner 40; move_to 320 240; before=$(digest); press t; changed_from "$before" 20; }
  # Escape opens the options, whose third button the graphics; the view cycle is the
  # third there. Escape closes the dialogs.
  cycle_front_view() {
    before=$(digest); press Escape; changed_from "$before" 20
    before=$(digest); click 367 222; changed_from "$before" 20
    before=$(digest); click 437 215; changed_from "$before" 20
    before=$(digest); press Escape; changed_from "$before" 20
  }
  to_treasury; shot treasury 1
  cycle_front_view; shot front 1
  to_treasury; cycle_front_view                                    # the isometric view again
  # First person through a lens: the creatures tab lists the kinds below the imps,
  # from the ripple kind on (row 1; row 3 the compound eye, row 4 a fractal). A right
  # click on a row zooms the view to a creature of the kind; Shift (the possess key)
  # and a click where it stands possess it, which puts the creature panel in place of
  # the tabs. The creature walks on, so the zoom and the click are tried again until
  # it does; a right click leaves the creature.
  tabs() { digest 0 194 140 34; }
  possess_row() {
    local y=$(( 269 + 24 * $1 )) try was
    for try in 1 2 3 4 5 6 7 8; do
      move_to 11 $y; sleep 1; before=$(digest); click 11 $y 3; changed_from "$before" 5 >/dev/null; sleep 1
      move_to 320 235; was=$(tabs)
      xdotool keydown shift; sleep 0.2; click 320 235; sleep 0.2; xdotool keyup shift
      changed_from "$was" 8 0 194 140 34 >/dev/null && { sleep 3; return 0; }
    done
    echo "no possession from row $1"; return 1
  }
  leave_creature() { local was=$(tabs); click 320 235 3; changed_from "$was" 20 0 194 140 34; sleep 2; }
  to_treasury
  before=$(digest); click 126 211; changed_from "$before" 20       # the creatures tab
  possess_row 1 && { shot first_person_ripple 0; leave_creature; }
'
status=0
grep -q "^no change\|^no possession" "$out/shots.log" && { echo "FAIL: a key or click left the picture as it was"; status=1; }
for stop in isometric map treasury front first_person_ripple; do
  lit=$(sed -n "s/^$stop: .*, \([0-9]*\) pixels not black/\1/p" "$out/shots.log")
  if [ -z "$lit" ] || [ "$lit" -lt 20000 ]; then echo "FAIL: $stop shows too little (${lit:-no shot})"; status=1; fi
done
ls "$out"/*.png
exit $status
