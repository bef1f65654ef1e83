#!/usr/bin/env bash
# Starts the program on a fresh demo directory under a virtual X server, takes a
# screenshot while the legal screen shows and one in the middle of the intro movie
# that follows it, ends the movie with Escape, then closes the program as a user would.
# legal_screenshot.sh GH_DATAKIT PROGRAM X_CAPTURE OUT_DIR
set -euo pipefail
datakit=$1 program=$2 capture=$3 out=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$datakit" "$work/demo" >/dev/null
ln -s "$program" "$work/demo/gloomhold_xp"
export GH_CAPTURE="$capture" GH_OUT="$out" GH_DEMO="$work/demo"
# The X and D-Bus client libraries keep a few allocations to the end of the process;
# the program's own leaks are checked by the tests under the dummy drivers.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
xvfb-run -a -s "-screen 0 640x480x24" bash -c '
  set -u
  cd "$GH_DEMO"
  SDL_AUDIODRIVER=dummy ./gloomhold_xp -nosound &
  pid=$!
  # the legal screen shows for three seconds once the display is set up
  sleep 1.5
  "$GH_CAPTURE" "$GH_OUT/legal_screen.png"
  captured=$?
  # The intro, 320 x 200 in the 4:3 window, lights 640 x 400 pixels; its rings move.
  lit() { "$GH_CAPTURE" "$GH_OUT/probe.png" | sed -n "s/.*, \([0-9]*\) pixels not black.*/\1/p"; }
  movie=1 t=0
  while [ "$(lit)" != 256000 ] && [ $t -lt 80 ]; do sleep 0.25; t=$((t + 1)); done
  sleep 0.8
  "$GH_CAPTURE" "$GH_OUT/intro_movie.png" | grep -q " 256000 pixels not black" && movie=0
  echo "intro shown: $([ $movie = 0 ] && echo yes || echo no)"
  # Escape ends it well before its four seconds are out.
  xdotool keydown Escape; sleep 0.2; xdotool keyup Escape
  ended=1 t=0
  while [ $t -lt 6 ]; do sleep 0.25; t=$((t + 1)); [ "$(lit)" != 256000 ] && { ended=0; break; }; done
  echo "intro ended by Escape: $([ $ended = 0 ] && echo yes || echo no)"
  rm -f "$GH_OUT/probe.png"
  kill -TERM $pid
  wait $pid
  status=$?
  echo "program exit status $status"
  [ $captured -eq 0 ] && [ $movie -eq 0 ] && [ $ended -eq 0 ] && [ $status -eq 0 ]
'
echo "screenshots: $out/legal_screen.png $out/intro_movie.png"
