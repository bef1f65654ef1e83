#!/usr/bin/env bash
# Starts the program on a fresh demo directory under a virtual X server, takes a
# screenshot while the legal screen shows, then closes the program as a user would.
# legal_screenshot.sh GH_DATAKIT PROGRAM X_CAPTURE OUT_DIR
set -euo pipefail
datakit=$1 program=$2 capture=$3 out=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$datakit" "$work/demo" >/dev/null
ln -s "$program" "$work/demo/gloomhold_xp"
export GH_CAPTURE="$capture" GH_OUT="$out/legal_screen.png" GH_DEMO="$work/demo"
# The X and D-Bus client libraries keep a few allocations to the end of the process;
# the program's own leaks are checked by the tests under the dummy drivers.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
xvfb-run -a -n $(( 100 + $$ % 800 )) -s "-screen 0 640x480x24" bash -c '
  set -u
  cd "$GH_DEMO"
  SDL_AUDIODRIVER=dummy ./gloomhold_xp -nointro -nosound &
  pid=$!
  # the legal screen shows for three seconds once the display is set up
  sleep 1.5
  "$GH_CAPTURE" "$GH_OUT"
  captured=$?
  kill -TERM $pid
  wait $pid
  status=$?
  echo "program exit status $status"
  [ $captured -eq 0 ] && [ $status -eq 0 ]
'
echo "screenshot: $out/legal_screen.png"
