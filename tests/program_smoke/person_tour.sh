#!/usr/bin/env bash
# A person's tour of the demo under a virtual X server, with xdotool: every click goes
# where its target is drawn, found from the picture (what changed on the screen when it
# appeared, by x_locate) or from the menus' layout checked against the picture, never at
# an offset that makes up for a fault. It goes through: a damaged save refused from the
# load list with a message on screen; Define keys; level 1 from the campaign map; the
# parchment map; an imp taken from the creatures tab, held under the pointer, dropped
# where the pointer is, picked up again where it is drawn, possessed there and left; a
# lair, a hatchery and a treasury placed on dug floor; the in-game menu, each of its
# dialogs, the sound dialog's two bars dragged (their values read back from the settings
# file), the damaged save refused from the load dialog with its text box, and the quit
# confirmation's buttons, quitting to the front end. Shots of each stop are kept in
# OUT_DIR and each check says PASS, FAIL or WAIT in the log. Exits 77 (skipped) when no
# virtual X server can start or xdotool is missing.
#   person_tour.sh GH_DATAKIT PROGRAM X_CAPTURE X_LOCATE OUT_DIR
#
# Checks that wait on a fix not yet in the tree say WAIT with the fix they wait on and
# do not fail the run; set the variable of that fix to 0 once it has landed:
#   waits_on_pick: the 3D view's pick and the hand (clicks act above the pointer, the
#                  held creature hangs above it, drops land above it, rooms refused).
#   waits_on_gui:  the in-game menu's and dialogs' buttons where drawn, the bars.
waits_on_pick=0
waits_on_gui=0
set -euo pipefail
here=$(dirname "$(realpath "$0")")
. "$here/xvfb_session.sh"
xvfb_demo xvfb-run "$1" "$2" "$3" "$5"
locate=$(realpath "$4")
# One saved game in the catalogue, whose file is damaged: the right size and header,
# a body of 0xFF (every index out of range).
mkdir -p "$demo/SAVE"
{ printf '\001\000Broken save'; head -c $((136 - 13)) /dev/zero; } >"$demo/SAVE/XP1SAVE.CAT"
{ printf '\001\001\000\000\000\014\000\000\000\000'; head -c $((1382458 - 10)) /dev/zero | tr '\0' '\377'; } \
  >"$demo/SAVE/XP1G0000.SAV"
xvfb_switches="-fps 5"
# The program's own output kept apart: a normal start prints nothing on standard output.
xvfb_launch() {
  SDL_AUDIODRIVER=dummy ./gloomhold_xp -nointro -nosound ${GH_SWITCHES:-} >"$GH_OUT/stdout.log" 2>"$GH_OUT/stderr.log" &
}
xvfb_play "$out/tour.log" "
  waits_on_pick=$waits_on_pick waits_on_gui=$waits_on_gui
  X_LOCATE='$locate'
  . '$here/tour_helpers.sh'
  tour
"
status=0
grep -q "^FAIL" "$out/tour.log" && status=1
[ -s "$out/stdout.log" ] && { echo "FAIL: the program printed on standard output:"; cat "$out/stdout.log"; status=1; }
echo "--- what the program reported"; cat "$out/stderr.log"
grep -q "^tour ended" "$out/tour.log" || { echo "FAIL: the tour did not reach its end"; status=1; }
stops="load_refused define_keys level_1 parchment_map ingame_menu"
[ $waits_on_pick = 1 ] || stops="$stops creature_in_hand placed_lair"
[ $waits_on_gui = 1 ] || stops="$stops dialog"
for stop in $stops; do
  lit=$(sed -n "s/^$stop: .*, \([0-9]*\) pixels not black/\1/p" "$out/tour.log")
  if [ -z "$lit" ] || [ "$lit" -lt 20000 ]; then echo "FAIL: $stop shows too little (${lit:-no shot})"; status=1; fi
done
grep "^WAIT" "$out/tour.log" || true
ls "$out"/*.png
exit $status
