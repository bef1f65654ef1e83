#!/usr/bin/env bash
# Plays the kit's "Lenses and traps" level under a virtual X server as a person would,
# with keys and clicks from xdotool, and saves screenshots of the picture: the
# isometric view at the level's start, the parchment map (M) and the treasury (T) in the
# isometric and the front view (options, graphics, the view cycle), first person
# through the ripple, compound-eye and fractal lenses of possessed creatures, and the
# fades into and out of the map at their midpoint. Each shot's lit-pixel count goes to
# the log of its session; a shot that shows too little, or a step that leaves the
# picture as it was, fails the script. It exits 77 (skipped) when no virtual X
# server can start or xdotool is missing.
#   screenshots.sh GH_DATAKIT PROGRAM X_CAPTURE OUT_DIR X_LOCATE
#
# The level is played from the campaign's first flag: the script's demo directory
# holds it in place of the first level. The game's pointer follows the system
# cursor's relative motion, so the script keeps the pointer's position itself.
set -euo pipefail
. "$(dirname "$(realpath "$0")")/../tests/program_smoke/xvfb_session.sh"
# The virtual server repeats no held key. X repeats a held key as fresh presses, and the
# game takes each press it reads: a key held over two of the game's reads (a turn
# stands a second in the fades session) acted twice, as the map opening and at once
# closing again, or the low resolution switched on and off.
xvfb_server_args=("${xvfb_server_args[@]/#-screen 0 640x480x24/-screen 0 640x480x24 -r}")
xvfb_demo xvfb-run "$1" "$2" "$3" "$4"
export X_LOCATE
X_LOCATE=$(realpath "$5")
rm -f "$out"/*.log
export ASAN_OPTIONS="$ASAN_OPTIONS:log_path=$out/asan"
levels="$demo/LEVELS"
for f in "$levels"/MAP00012.* "$levels"/map00012.*; do
  base=$(basename "$f")
  cp "$f" "$levels/${base/00012/00001}"
done
# The start of every session: the campaign map, then the level from its first flag.
to_level='
  step_wait=0.15
  to_campaign_map
  shot campaign 0
  before=$(digest)
  click 310 222                            # the first flag: the level
  changed_from "$before" 60; sleep 8       # the level loads, then the view settles
'
# First person through a lens: the creatures tab lists the kinds below the imps, from
# the ripple kind on (row 1; row 3 the compound eye, row 4 a fractal). A click on a row
# picks up a creature of the kind, and a right click drops it on the slab whose box top
# is under the pointer (the box stands a wall's height, 107 pixels at the level's zoom,
# over the floor): in the heart room (H), left of the heart, where no gold lies to be
# picked instead. Shift
# (the possess key) held at the release of a click on it possesses it, which puts the
# creature panel in place of the tabs and the menu button; Shift goes down with the
# release, as a key held longer may be taken for the scroll speed first. The creature
# is clicked where it is drawn: the middle of what changed about the drop point once the
# pointer has moved off it. It walks off a few turns after it lands, so these sessions
# run at two turns a second, and the click comes while it still stands there, whatever
# the machine's load; every key and button is held over two turns. A miss picks the
# creature up from the tab and drops it again, for as long as five minutes allow: each
# wait is on the picture for a time, never a count of looks or tries, which a loaded
# machine would use up sooner. A creature left leaves the camera turned as it looked,
# and the drop would miss the room: each lens has a session of its own.
#   possess_row ROW
possess='
  hold=1.1
  hold_click() { move_to "$1" "$2"; sleep 0.3; xdotool mousedown "${3:-1}"; sleep $hold; xdotool mouseup "${3:-1}"; }
  tabs() { digest 0 194 140 34; }
  menu_button() { digest 68 42 64 12; }
  # settled KEY: waits, up to 60 s, until the camera that KEY sent has arrived: over a
  # second no part of the view larger than a creature changes (creatures walk and lights
  # flicker meanwhile). After 20 s of a moving view the pointer is homed and KEY pressed
  # again: a move lost on a busy machine can leave the pointer at an edge, which scrolls.
  # After 60 s the session goes on: a camera that had not arrived shows as a missed
  # possession.
  settled() {
    local key=$1 t c
    for t in $(seq 60); do
      "$X_LOCATE" snap "$GH_WORK/view.raw"; sleep 1
      c=$("$X_LOCATE" diff "$GH_WORK/view.raw" 140 40 500 270)
      set -- $c
      [ "$2" -lt 3000 ] && return 0
      [ $(( t % 20 )) = 0 ] && { echo "the view still moves ($c): the pointer homed"; corner 40; move_to 320 240; press $key $hold; }
    done
    echo "the view kept changing for 60 s: going on"
  }
  # within SECONDS COMMAND...: COMMAND again until it succeeds or SECONDS of the clock
  # are out.
  within() {
    local end=$(( SECONDS + $1 ))
    shift
    until "$@"; do [ $SECONDS -lt $end ] || return 1; sleep 0.25; done
  }
  # possessed: the panel shows the creature; it comes when the camera has flown into the
  # creature, twelve turns after the click.
  possessed() { [ "$(tabs)" != "$tabs_were" ] && [ "$(menu_button)" != "$menu_was" ]; }
  # landed: what changed about the drop point since the snap "floor", over 150 pixels,
  # in $c.
  landed() { c=($("$X_LOCATE" diff "$GH_WORK/floor.raw" 230 145 120 120)); [ "${c[1]}" -ge 150 ]; }
  possess_row() {
    local y=$(( 269 + 24 * $1 )) tabs_were menu_was c
    corner 40; move_to 320 240; press h $hold; settled h
    before=$(digest); hold_click 126 211; changed_from "$before" 20 || return 1   # the creatures tab
    tabs_were=$(tabs) menu_was=$(menu_button)
    local until=$(( SECONDS + 300 )) try=0
    while [ $SECONDS -lt $until ]; do
      try=$(( try + 1 ))
      before=$(digest); hold_click 11 $y; changed_from "$before" 5 >/dev/null
      move_to 290 345; sleep 0.5; "$X_LOCATE" snap "$GH_WORK/floor.raw"
      hold_click 290 128 3; move_to 290 345; sleep 1                             # it lands at (290 235)
      within 10 landed || { echo "try $try at $SECONDS s: nothing landed"; continue; }   # where it is drawn
      move_to "${c[8]}" "${c[9]}"
      xdotool mousedown 1; sleep $hold; xdotool keydown shift mouseup 1; sleep $hold; xdotool keyup shift
      within 20 possessed && { echo "possessed from row $1 at try $try, $SECONDS s"; sleep 7; return 0; }
      echo "try $try at $SECONDS s: the click at (${c[8]} ${c[9]}) possessed nothing"
    done
    echo "no possession from row $1"; return 1
  }
'
# session LOG BODY: xvfb_play, once more when the screen stayed black to the campaign
# map, as when the program could not open the virtual display on a loaded machine (its
# video falls back to another driver and draws nowhere); the second play's log replaces
# the first.
session() {
  xvfb_play "$@"
  grep -q "^campaign: .*, 0 pixels not black" "$1" || return 0
  echo "the screen stayed black: the session once more"
  xvfb_play "$@"
}
# The map fades: the game fades into and out of the map only where the view is narrow,
# as in the low resolution (Alt+R, kept in the settings: the session ends with Alt+R
# again), and a fade is eight turns. The program runs at one turn a second, so each
# step of a fade stands a second on the screen, and keys are held for more than a turn
# to be seen.
xvfb_switches="-fps 1"
session "$out/fades.log" "$to_level"'
  before=$(digest)
  xdotool keydown Alt_L r; sleep 1.3; xdotool keyup r Alt_L
  changed_from "$before" 10; sleep 2
  # fade_shot NAME KEY: KEY held starts a fade. Every new picture of a strip of the side
  # panel (it stands still in the views at both ends, and each step of a fade moves it)
  # is kept until the strip has stood still for 3 s. The steps go by 4 from 0 or 32, so
  # the third picture before the last is the fade at 16.
  fade_shot() {
    local name=$1 n=0 was now log keyup started=$(date +%s) still
    was=$(digest 0 240 130 190)
    xdotool keydown "$2"; (sleep 1.3; xdotool keyup "$2") & keyup=$!
    still=$(date +%s%N)
    while [ $(( $(date +%s%N) - still )) -lt 3000000000 ] && [ $(( $(date +%s) - started )) -lt 30 ]; do
      log=$("$GH_CAPTURE" "$GH_WORK/probe.png" 0 240 130 190)
      now=${log##*region }
      [ "$now" = "$was" ] && continue
      n=$(( n + 1 )) was=$now still=$(date +%s%N)
      mv "$GH_WORK/probe.png" "$GH_WORK/$name.$n.png"
      echo "$log" > "$GH_WORK/$name.$n.log"
    done
    wait $keyup
    if [ $n -lt 4 ] || [ $(( $(date +%s) - started )) -ge 30 ]; then echo "no change: the $name took $n steps"; return 1; fi
    echo "$name: picture $(( n - 3 )) of $n"
    cp "$GH_WORK/$name.$(( n - 3 )).png" "$GH_OUT/$name.png"
    sed -n "1s/^/$name: /p" "$GH_WORK/$name.$(( n - 3 )).log"
  }
  fade_shot map_fade_in m
  fade_shot map_fade_out m
  before=$(digest)
  xdotool keydown Alt_L r; sleep 1.3; xdotool keyup r Alt_L
  changed_from "$before" 10
'
xvfb_switches=
session "$out/shots.log" "$to_level"'
  shot isometric 0
  before=$(digest); press m; changed_from "$before" 20; shot map 2   # the parchment map
  before=$(digest); press m; changed_from "$before" 20              # back to the dungeon
  # The pointer back into the picture corner, where the relative moves start again (the
  # view scrolls meanwhile), then the view to the treasury.
  to_treasury() { corner 40; move_to 320 240; before=$(digest); press t; changed_from "$before" 20; }
  # Escape opens the options, whose third button the graphics; the view cycle is the
  # third there. Escape closes the dialogs.
  cycle_front_view() {
    before=$(digest); press Escape; changed_from "$before" 20
    before=$(digest); click 367 222; changed_from "$before" 20
    before=$(digest); click 437 215; changed_from "$before" 20
    before=$(digest); press Escape; changed_from "$before" 20
  }
  to_treasury; shot treasury 1
  cycle_front_view; shot front 1
  to_treasury; cycle_front_view                                    # the isometric view again
'
xvfb_switches="-fps 2"
for lens in ripple:1 compound_eye:3 fractal:4; do
  session "$out/${lens%:*}.log" "$to_level$possess"'
  possess_row '"${lens#*:}"' && shot first_person_'"${lens%:*}"' 0
'
done
status=0
logs=("$out"/*.log)
grep -q "^no change\|^no possession" "${logs[@]}" && { echo "FAIL: a key or click left the picture as it was"; status=1; }
for stop in isometric map treasury front first_person_ripple first_person_compound_eye first_person_fractal map_fade_in map_fade_out; do
  lit=$(cat "${logs[@]}" | sed -n "s/^$stop: .*, \([0-9]*\) pixels not black/\1/p")
  if [ -z "$lit" ] || [ "$lit" -lt 20000 ]; then echo "FAIL: $stop shows too little (${lit:-no shot})"; status=1; fi
done
ls "$out"/*.png
exit $status
