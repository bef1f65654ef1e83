# Pointer and screenshot helpers for the scripts that play the program under Xvfb with
# xdotool; sourced inside the virtual X session, with GH_CAPTURE and GH_OUT set.
# The game's pointer moves by the system cursor's motion (it warps the cursor back to
# the window's centre near an edge), so moves go in small relative steps and the
# scripts keep the pointer's position (px, py) themselves.
px=0 py=0
# Slower steps (step_wait) give the game time to take a warp before the next motion.
step_wait=0.08
step() { xdotool mousemove_relative -- "$1" "$2"; sleep "$step_wait"; }
move_to() {
  local dx=$(( $1 - px )) dy=$(( $2 - py )) sx sy
  while [ $dx -ne 0 ] || [ $dy -ne 0 ]; do
    sx=$(( dx > 40 ? 40 : (dx < -40 ? -40 : dx) )); sy=$(( dy > 40 ? 40 : (dy < -40 ? -40 : dy) ))
    step $sx $sy
    dx=$(( dx - sx )); dy=$(( dy - sy ))
  done
  px=$1 py=$2
}
# click X Y [BUTTON]
click() {
  move_to "$1" "$2"; sleep 0.3
  xdotool mousedown "${3:-1}"; sleep 0.2; xdotool mouseup "${3:-1}"
}
# Into the top-left corner; in play the pointer keeps to the picture, 40 lines down.
corner() { for i in $(seq 24); do step -40 -40; done; px=0 py=${1:-0}; }
press() { xdotool keydown "$1"; sleep "${2:-0.3}"; xdotool keyup "$1"; }
# A screenshot after a wait; its lit-pixel count (and a rectangle's digest) to the log.
shot() { local name=$1; sleep "$2"; shift 2; "$GH_CAPTURE" "$GH_OUT/$name.png" "$@" | sed "s/^/$name: /"; }
# From the front end's start to the campaign map: into the top-left corner twice (the
# second time slowly, once the main menu surely takes the pointer), then "Start campaign".
to_campaign_map() {
  sleep 10                                 # legal and loading screens
  xdotool mousemove 320 240; sleep 0.3
  for i in $(seq 24); do step -40 -40; done
  sleep 2
  for i in $(seq 20); do xdotool mousemove_relative -- -40 -40; sleep 0.25; done
  px=0 py=0
  move_to 320 104; sleep 1
  click 320 104; sleep 6
  px=320 py=240                            # the map centres the pointer
}
