# Pointer and screenshot helpers for the scripts that play the program under Xvfb with
# xdotool; sourced inside the virtual X session, with GH_CAPTURE, GH_OUT and GH_WORK set.
# The game's pointer moves by the system cursor's motion (it warps the cursor back to
# the window's centre near an edge), so moves go in small relative steps and the
# scripts keep the pointer's position (px, py) themselves.
px=0 py=0
# Slower steps (step_wait) give the game time to take a warp before the next motion.
step_wait=0.08
step() { xdotool mousemove_relative -- "$1" "$2"; sleep "$step_wait"; }
# move_to X Y: steps of at most 40 pixels, the wait after each, in one xdotool run (a
# run of its own for each step cost more than the wait on a busy machine).
move_to() {
  local dx=$(( $1 - px )) dy=$(( $2 - py )) sx sy moves=()
  while [ $dx -ne 0 ] || [ $dy -ne 0 ]; do
    sx=$(( dx > 40 ? 40 : (dx < -40 ? -40 : dx) )); sy=$(( dy > 40 ? 40 : (dy < -40 ? -40 : dy) ))
    moves+=(mousemove_relative -- $sx $sy sleep "$step_wait")
    dx=$(( dx - sx )); dy=$(( dy - sy ))
  done
  [ ${#moves[@]} -eq 0 ] || xdotool "${moves[@]}"
  px=$1 py=$2
}
# click X Y [BUTTON]
click() {
  move_to "$1" "$2"; sleep 0.3
  xdotool mousedown "${3:-1}"; sleep 0.2; xdotool mouseup "${3:-1}"
}
# Into the top-left corner; in play the pointer keeps to the picture, 40 lines down.
corner() {
  local i moves=()
  for i in $(seq 20); do moves+=(mousemove_relative -- -40 -40 sleep "$step_wait"); done
  xdotool "${moves[@]}"
  px=0 py=${1:-0}
}
press() { xdotool keydown "$1"; sleep "${2:-0.3}"; xdotool keyup "$1"; }
# A screenshot after a wait; its lit-pixel count (and a rectangle's digest) to the log.
shot() { local name=$1; sleep "$2"; shift 2; "$GH_CAPTURE" "$GH_OUT/$name.png" "$@" | sed "s/^/$name: /"; }
# The digest of the screen, or of the rectangle X Y W H.
digest() {
  local rect=(0 0 640 480)
  [ $# -eq 4 ] && rect=("$@")
  "$GH_CAPTURE" "$GH_WORK/probe.png" "${rect[@]}" | sed -n "s/^region //p"
}
# changed_from DIGEST SECONDS [X Y W H]: waits, up to SECONDS, until the screen (or the
# rectangle) differs from DIGEST and then a second more: the picture animates, so only
# the first change counts.
changed_from() {
  local was=$1 limit=$2 t=0
  shift 2
  while [ $t -lt $(( limit * 2 )) ]; do
    [ "$(digest "$@")" != "$was" ] && { sleep 1; return 0; }
    sleep 0.5; t=$(( t + 1 ))
  done
  echo "no change after $limit s"; return 1
}
# Waits for the legal screen and the timed screens after it, up to the main menu.
to_main_menu() {
  changed_from "$(digest)" 60              # the legal screen
  sleep 12                                 # legal and loading screens run on timers
}
# front_end_click X Y: from the main menu, a click on the button at X Y that changes
# the screen. Relative moves can be lost on a busy machine, or before the menu takes
# the pointer: the click is tried again from the top-left corner until it does.
front_end_click() {
  local try before
  for try in 1 2 3; do
    xdotool mousemove 320 240; sleep 0.3
    corner
    move_to "$1" "$2"; sleep 1; before=$(digest)
    click "$1" "$2"
    changed_from "$before" 20 && return 0
  done
  return 1
}
# From the front end's start to the campaign map ("Start campaign").
to_campaign_map() {
  to_main_menu
  front_end_click 320 104
  sleep 4                                  # the map settles
  px=320 py=240                            # the map centres the pointer
}
