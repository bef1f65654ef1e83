#!/usr/bin/env bash
# Plays the kit's "Lenses and traps" level under a virtual X server for a short while
# (the isometric view, scrolled with the arrow keys, and the parchment map) and fails
# when the program printed a report of a frame or graphic it could not draw. The
# program's standard error (every report it printed) is kept in OUT_DIR/stderr.log;
# exits 77 (skipped) when no virtual X server can start or xdotool is missing.
#   drawing_reports.sh GH_DATAKIT PROGRAM X_CAPTURE OUT_DIR
set -euo pipefail
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "no xvfb-run or xdotool: skipped"; exit 77; }
xvfb-run -a -n $(( 100 + $$ % 800 )) -s "-screen 0 640x480x24" true >/dev/null 2>&1 || { echo "no virtual X server: skipped"; exit 77; }
datakit=$(realpath "$1") program=$(realpath "$2") capture=$(realpath "$3") out=$(realpath -m "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
rm -f "$out"/*.png "$out"/asan.* "$out"/stderr.log
"$datakit" "$work/demo" >/dev/null
levels="$work/demo/LEVELS"
for f in "$levels"/MAP00012.* "$levels"/map00012.*; do
  base=$(basename "$f")
  cp "$f" "$levels/${base/00012/00001}"
done
ln -s "$program" "$work/demo/gloomhold_xp"
export GH_CAPTURE="$capture" GH_OUT="$out" GH_DEMO="$work/demo" GH_WORK="$work"
export GH_POINTER="$(dirname "$(realpath "$0")")/pointer.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:log_path=$out/asan"
xvfb-run -a -n $(( 100 + $$ % 800 )) -s "-screen 0 640x480x24" bash -c '
  set -u
  cd "$GH_DEMO"
  SDL_AUDIODRIVER=dummy ./gloomhold_xp -nointro -nosound 2>"$GH_OUT/stderr.log" &
  pid=$!
  . "$GH_POINTER"
  step_wait=0.15
  to_campaign_map
  before=$(digest)
  click 310 222                            # the first flag: the level loads and settles
  changed_from "$before" 60; sleep 8
  shot isometric 0
  for k in Up Left Down Down Right Right Up; do press $k 1.5; done
  shot scrolled 1
  press m; sleep 4; shot map 1; press m; sleep 4
  kill -TERM $pid
  wait $pid
  echo "program exit status $?"
' | tee "$out/session.log"
echo "--- what the program reported"; cat "$out/stderr.log"
status=0
grep -q "^isometric: .*pixels not black" "$out/session.log" || { echo "FAIL: no isometric shot"; status=1; }
# The reports of drawing: frames and sprites of the creature file, graphics, pointers,
# textures and the map picture.
if grep -E "^Error: .*(frame|Frame|GaolSprite|graphic|Sprite|sprite|creature\.(tab|rvx)|Texture|map picture)" \
     "$out/stderr.log"; then
  echo "FAIL: the program could not draw something"; status=1
fi
exit $status
