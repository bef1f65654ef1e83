#!/usr/bin/env bash
# Starts the program on its own virtual X server, kills the server while the game runs
# and checks that the program ends at once with its message and touches no freed memory.
# display_loss.sh GH_DATAKIT PROGRAM
set -euo pipefail
. "$(dirname "$(realpath "$0")")/xvfb_session.sh"
xvfb_demo Xvfb "$1" "$2"
xpid=
# The trap must not fail on a server already gone: that would turn a skip into a failure.
trap '[ -z "$xpid" ] || kill -KILL $xpid 2>/dev/null || true; rm -rf "$work"' EXIT
# The server picks a free display itself: a number made up here could be one another
# test's server holds.
Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp 5>"$work/display" >/dev/null 2>&1 & xpid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; kill -0 $xpid 2>/dev/null || break; sleep 0.1; done
[ -s "$work/display" ] && kill -0 $xpid 2>/dev/null || { echo "no virtual X server: skipped"; exit 77; }
display=:$(head -n 1 "$work/display")
cd "$demo"
DISPLAY=$display ASAN_OPTIONS="$ASAN_OPTIONS:log_path=$work/asan" xvfb_launch >"$work/out" 2>&1; pid=$!
sleep 8                                    # past the legal screen, into the menus
kill -KILL $xpid; wait $xpid 2>/dev/null || true; xpid=
for _ in $(seq 30); do kill -0 $pid 2>/dev/null || break; sleep 1; done
if kill -0 $pid 2>/dev/null; then kill -KILL $pid; echo "FAIL: the program still ran 30 s after the display went"; exit 1; fi
status=0; wait $pid || status=$?
cat "$work/out"
if ls "$work"/asan.* >/dev/null 2>&1; then cat "$work"/asan.*; echo "FAIL: sanitizer report"; exit 1; fi
grep -q "connection to the display was lost" "$work/out" || { echo "FAIL: no message"; exit 1; }
[ $status -ne 0 ] || { echo "FAIL: exit status 0"; exit 1; }
echo "ended with status $status"
