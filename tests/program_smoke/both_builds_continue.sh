#!/usr/bin/env bash
# Both builds in one folder keep their own campaign: level 1 of the demo is won in
# gloomhold_xp and then lost in gloomhold, each from its campaign map under a virtual X
# server and left with Space as a player leaves it (the level's script ends it at turn
# 40, so the run does not depend on play). Then the expansion's continue file must still
# name level 2 and be of its size, and the base build's own file name level 1 (the
# header byte each build reads to offer "Continue campaign"). Exits 77 (skipped) when no virtual X server can start or xdotool is missing.
#   both_builds_continue.sh GH_DATAKIT GLOOMHOLD_XP GLOOMHOLD X_CAPTURE OUT_DIR
set -euo pipefail
. "$(dirname "$(realpath "$0")")/xvfb_session.sh"
xvfb_demo xvfb-run "$1" "$2" "$4" "$5"
# One installation of both builds: the base build reads the same text and level list
# under its own names.
cp "$demo/DATA/XP1TEXT.DAT" "$demo/DATA/TEXT.DAT"
cp "$demo/LEVELS/XP1LEV.TXT" "$demo/LEVELS/LEVELS.TXT"
ln -s "$(realpath "$3")" "$demo/gloomhold"
script=$demo/LEVELS/map00001.txt
cp "$script" "$work/map00001.txt"

# ends_at_turn_40 WIN_GAME|LOSE_GAME
ends_at_turn_40() {
  cp "$work/map00001.txt" "$script"
  printf 'IF(PLAYER0,GAME_TURN,>=,40)\r\n    %s\r\nENDIF\r\n' "$1" >>"$script"
}
# play PROGRAM LOG: level 1 from the campaign map's first flag, left with Space.
play() {
  eval "xvfb_launch() { SDL_AUDIODRIVER=dummy ./$1 -nointro -nosound & }"
  xvfb_play "$2" '
    to_campaign_map
    click 310 222; shot "level_$GH_PROGRAM" 25
    press space
    shot "left_$GH_PROGRAM" 8
  '
}
# continue_file NAME: "SIZE LEVEL" of SAVE/NAME, or "none".
continue_file() {
  local f=$demo/SAVE/$1
  [ -f "$f" ] || { echo none; return; }
  echo "$(stat -c %s "$f") $(od -An -tu1 -j9 -N1 "$f" | tr -d ' ')"
}

status=0
ends_at_turn_40 WIN_GAME
export GH_PROGRAM=xp
play gloomhold_xp "$out/xp.log"
[ "$(continue_file CONTINUE.SAV)" = "1382458 2" ] || { echo "FAIL: gloomhold_xp did not win level 1 ($(continue_file CONTINUE.SAV))"; exit 1; }
ends_at_turn_40 LOSE_GAME
export GH_PROGRAM=base
play gloomhold "$out/base.log"
xp=$(continue_file CONTINUE.SAV) base=$(continue_file GAMECONT.SAV)
echo "CONTINUE.SAV: $xp; GAMECONT.SAV: $base"
[ "$xp" = "1382458 2" ] || { echo "FAIL: gloomhold_xp's progress was not kept ($xp, not 1382458 2)"; status=1; }
[ "$base" = "1382437 1" ] || { echo "FAIL: gloomhold's progress was not kept beside it ($base, not 1382437 1)"; status=1; }
ls "$out"/*.png
exit $status
