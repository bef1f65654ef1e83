#!/usr/bin/env bash
# A person's tour of the demo under a virtual X server, with xdotool: every click goes
# where its target is drawn, found from the picture (what changed on the screen when it
# appeared, the gold frame of a dialog, the pointer's arrow, a flag's colour, by
# x_locate), never at an offset that makes up for a fault. It goes through: a damaged
# save refused from the load list with a message on screen; Define keys; level 1 from
# the campaign map; the parchment map; a lair and a hatchery placed on dug floor; an imp
# taken from the creatures tab, held under the pointer, dropped where the pointer is,
# picked up again where it is drawn, possessed there and left; the in-game menu and
# each of its dialogs (told apart by their widths), the damaged save refused from the
# load dialog with its text box, the sound dialog's two bars dragged (their values read
# back from the settings file), and the quit confirmation's Cancel and Quit; then level 1
# again, won by its objective (a treasury built on and a lair) from the mouse alone, up
# to its statistics and a continue file naming level 2. Shots of each stop are kept in
# OUT_DIR and each check says PASS or FAIL in the log, with the time each stage
# started. Exits 77 (skipped) when no virtual X server can start or xdotool is missing.
#   person_tour.sh GH_DATAKIT PROGRAM X_CAPTURE OUT_DIR X_LOCATE
set -euo pipefail
here=$(dirname "$(realpath "$0")")
. "$here/xvfb_session.sh"
# The virtual server repeats no held key: a key held over two of the game's reads would
# act twice (the map opened and at once closed again).
xvfb_server_args=("${xvfb_server_args[@]/#-screen 0 640x480x24/-screen 0 640x480x24 -r}")
xvfb_demo xvfb-run "$1" "$2" "$3" "$4"
locate=$(realpath "$5")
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
  X_LOCATE='$locate'
  . '$here/tour_helpers.sh'
  tour
"
status=0
grep -q "^FAIL" "$out/tour.log" && status=1
[ -s "$out/stdout.log" ] && { echo "FAIL: the program printed on standard output:"; cat "$out/stdout.log"; status=1; }
echo "--- what the program reported"; cat "$out/stderr.log"
# Only the damaged save is the user's doing; nothing else in the play is an error but
# level 2's research list, which holds a creature: choosing the next item says so.
expected_reports="Saved game refused: \|Error in load!\|Illegal research type in getting next research item"
if grep "^Error:" "$out/stderr.log" | grep -v "$expected_reports" >/dev/null; then
  echo "FAIL: the program reported an error in normal play"; status=1
fi
grep -q "^tour ended" "$out/tour.log" || { echo "FAIL: the tour did not reach its end"; status=1; }
stops="load_refused define_keys level_1 parchment_map placed_lair creature_in_hand ingame_menu dialog sound_bars quit_dialog statistics high_scores level_2 minimap_click"
for stop in $stops; do
  lit=$(sed -n "s/^$stop: .*, \([0-9]*\) pixels not black/\1/p" "$out/tour.log")
  if [ -z "$lit" ] || [ "$lit" -lt 20000 ]; then echo "FAIL: $stop shows too little (${lit:-no shot})"; status=1; fi
done
ls "$out"/*.png
exit $status
