#!/usr/bin/env bash
# Plays level 1 of the demo to a win under a virtual X server, with xdotool, and keeps a
# screenshot of the statistics screen that follows. The level's script gets one more
# condition, a win at turn 40, so that the run does not depend on play. It fails when
# the statistics show too little or the continue file does not name level 2; it exits
# 77 (skipped) when no virtual X server can start or xdotool is missing.
#   statistics_shot.sh GH_DATAKIT PROGRAM X_CAPTURE OUT_DIR
set -euo pipefail
. "$(dirname "$(realpath "$0")")/xvfb_session.sh"
xvfb_demo xvfb-run "$1" "$2" "$3" "$4"
printf 'IF(PLAYER0,GAME_TURN,>=,40)\r\n    WIN_GAME\r\nENDIF\r\n' >>"$demo/LEVELS/map00001.txt"
xvfb_play "$out/statistics.log" '
  to_campaign_map
  click 310 222; shot level 25             # the first flag; the level is won at turn 40
  press space
  shot statistics 8
'
status=0
level_1_won "$out/statistics.log" || status=1
ls "$out"/*.png
exit $status
