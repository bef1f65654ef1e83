#!/usr/bin/env bash
# Plays the demo under a virtual X server as a person would, with xdotool, and writes a
# screenshot of each stop: the main menu, the load list, the options menu, the campaign
# map, the level and the side panel's five tabs. It fails when a tab's panel looks like
# another's or a stop shows a black screen; it exits 77 (skipped) when no virtual X
# server can start or xdotool is missing.
#   gui_tour.sh GH_DATAKIT PROGRAM X_CAPTURE OUT_DIR
#
# The game's pointer moves by the system cursor's motion (it warps the cursor back to
# the window's centre near an edge), so the tour moves in small relative steps and keeps
# the pointer's position itself: from a corner in the front end, from the centre where
# the campaign map and the level put it. The waits are generous for a loaded machine.
set -euo pipefail
. "$(dirname "$(realpath "$0")")/xvfb_session.sh"
xvfb_demo xvfb-run "$1" "$2" "$3" "$4"
# One saved game in the catalogue, so that the load list has a row to show.
mkdir -p "$demo/SAVE"
{ printf '\001\000Tour of a lair'; head -c $((136 - 16)) /dev/zero; } >"$demo/SAVE/XP1SAVE.CAT"
xvfb_play "$out/tour.log" '
  to_main_menu
  xdotool mousemove 320 240; sleep 0.3
  corner                                   # the pointer into the top-left corner
  move_to 320 104; shot main_menu 1        # "Start campaign" lit under the pointer
  click 320 241; shot load_list 2          # the load list with its one row, then back
  click 320 428; sleep 2
  click 320 334; shot options 2            # the options menu, then back
  click 320 428; sleep 2
  click 320 104; shot campaign_map 6
  px=320 py=240                            # the map centres the pointer
  click 310 222; shot level 15             # the first flag
  # In play the pointer keeps to the 640 x 400 picture, 40 lines down: into its corner
  # again (the view scrolls meanwhile, which does not matter here).
  corner 40
  # The tabs: 28 units apart from x 0 at y 154 of the picture; the panel below them.
  for i in 0 1 2 3 4; do click $(( 28 * i + 14 )) 211; shot "tab_$i" 2 0 240 140 200; done
'
status=0
for stop in main_menu load_list options campaign_map level tab_0 tab_1 tab_2 tab_3 tab_4; do
  lit=$(sed -n "s/^$stop: .*, \([0-9]*\) pixels not black/\1/p" "$out/tour.log")
  if [ -z "$lit" ] || [ "$lit" -lt 20000 ]; then echo "FAIL: $stop shows too little (${lit:-no shot})"; status=1; fi
done
panels=$(sed -n "s/^tab_.: region //p" "$out/tour.log" | sort -u | wc -l)
[ "$panels" -eq 5 ] || { echo "FAIL: the five tabs show $panels different panels"; status=1; }
ls "$out"/*.png
exit $status
