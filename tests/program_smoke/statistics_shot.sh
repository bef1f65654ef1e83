#!/usr/bin/env bash
# Plays level 1 of the demo to a win under a virtual X server, with xdotool, and keeps a
# screenshot of the statistics screen that follows. The level's script gets one more
# condition, a win at turn 40, so that the run does not depend on play. It fails when
# the statistics show too little or the continue file does not name level 2; it exits
# 77 (skipped) when no virtual X server can start or xdotool is missing.
#   statistics_shot.sh GH_DATAKIT PROGRAM X_CAPTURE OUT_DIR
set -euo pipefail
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "no xvfb-run or xdotool: skipped"; exit 77; }
xvfb-run -a -s "-screen 0 640x480x24" true >/dev/null 2>&1 || { echo "no virtual X server: skipped"; exit 77; }
datakit=$(realpath "$1") program=$(realpath "$2") capture=$(realpath "$3") out=$(realpath -m "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
rm -f "$out"/*.png
"$datakit" "$work/demo" >/dev/null
ln -s "$program" "$work/demo/gloomhold_xp"
printf 'IF(PLAYER0,GAME_TURN,>=,40)\r\n    WIN_GAME\r\nENDIF\r\n' >>"$work/demo/LEVELS/map00001.txt"
export GH_CAPTURE="$capture" GH_OUT="$out" GH_DEMO="$work/demo" GH_POINTER="$(dirname "$(realpath "$0")")/pointer.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
xvfb-run -a -s "-screen 0 640x480x24" bash -c '
  set -u
  cd "$GH_DEMO"
  SDL_AUDIODRIVER=dummy ./gloomhold_xp -nointro -nosound &
  pid=$!
  . "$GH_POINTER"
  to_campaign_map
  click 310 222; shot level 25             # the first flag; the level is won at turn 40
  press space
  shot statistics 8
  kill -TERM $pid
  wait $pid
  echo "program exit status $?"
' | tee "$out/statistics.log"
status=0
lit=$(sed -n "s/^statistics: .*, \([0-9]*\) pixels not black/\1/p" "$out/statistics.log")
if [ -z "$lit" ] || [ "$lit" -lt 20000 ]; then echo "FAIL: the statistics show too little (${lit:-no shot})"; status=1; fi
level=$(od -An -tu1 -j9 -N1 "$work/demo/SAVE/CONTINUE.SAV" 2>/dev/null | tr -d " ")
[ "$level" = 2 ] || { echo "FAIL: the continue file names level ${level:-none}, not 2"; status=1; }
ls "$out"/*.png
exit $status
