#!/usr/bin/env bash
# Builds a room in the demo's level 1 under a virtual X server as a player would, with
# xdotool: the treasury's key brings the view to it and the claimed ground around it, the
# lair is chosen from the rooms panel and placed on that ground. The level's script gets one more
# condition, a win once player 0 has a lair and less gold than at the start, so the
# level is won only by the room built and paid for; the statistics screen follows and
# the continue file then names level 2. Screenshots are kept in OUT_DIR. Exits 77
# (skipped) when no virtual X server can start or xdotool is missing.
#   build_room.sh GH_DATAKIT GH_RUNNER PROGRAM X_CAPTURE OUT_DIR
set -euo pipefail
. "$(dirname "$(realpath "$0")")/xvfb_session.sh"
xvfb_demo xvfb-run "$1" "$3" "$4" "$5"
runner=$(realpath "$2")
# The gold player 0 starts with, as the runner sees it after one turn.
gold=$("$runner" --data "$demo" --level 1 --turns 1 --nosound | sed -n 's/^player 0 .* gold \([0-9]*\) .*/\1/p')
[ -n "$gold" ] || { echo "FAIL: no starting gold from the runner"; exit 1; }
printf 'IF(PLAYER0,LAIR,>=,1)\r\n    IF(PLAYER0,MONEY,<,%d)\r\n        WIN_GAME\r\n    ENDIF\r\nENDIF\r\n' "$gold" \
  >>"$demo/LEVELS/map00001.txt"
xvfb_play "$out/build_room.log" '
  to_campaign_map
  click 310 222; shot level 25             # the first flag
  px=320 py=240 step_wait=0.3               # the level centres the pointer
  press t 0.4; sleep 2                     # the view to the treasury
  press End 5                              # zoomed out as far as it goes
  move_to 50 295; shot lair_button 2       # over the lair button
  click 50 295; sleep 1                    # the lair, from the rooms panel
  move_to 385 228; shot lair_chosen 3      # the treasury under the pointer
  # Clicks around it: those on the claimed ground that rings it build lair slabs, the
  # others are refused. A room is aimed with the top of the box drawn round a slab, as
  # high as a wall (44 pixels at this zoom) above its floor.
  for at in "275 228" "495 228" "385 168" "385 288" "305 268" "465 268" "305 188" "465 188"; do
    click ${at% *} $(( ${at#* } - 44 )); sleep 0.5
  done
  shot lair_built 3
  sleep 10                                 # the script sees the lair and the gold spent
  press space
  shot statistics 8
'
status=0
level_1_won "$out/build_room.log" || status=1
ls "$out"/*.png
exit $status
