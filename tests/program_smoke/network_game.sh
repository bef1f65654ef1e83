#!/usr/bin/env bash
# A network game started from the menus of several programs, as their players would:
# each program runs on a virtual X server of its own and they meet over UDP on this
# machine. The first picks IPX, types its name and creates a session; the others type
# theirs, find the session and join it; the host says hello in the chat and a joiner
# answers, the host allies itself with the second place, gives the free places to
# computer players and starts; on the network map every player clicks the same level's
# flag; the level is played for TURNS turns, and every machine's turn log (-turnlog)
# must agree line for line. Two machines over IPX (the default) then play from both
# seats, on a level made for four whose script hands every seat to a computer player
# (people keep theirs): the joiner marks earth, builds a room slab, picks up an imp and
# drops it, casts a power, pauses and unpauses; the host marks earth. Each action must
# show in both turn logs (which give every realm's figures each turn). Then the host
# quits and makes a new session while the joiner must play on against the computers;
# the joiner quits too, joins it, and both vote for the first level made for two, which
# has no computer. After 100 turns the host quits: the joiner, the last one left, wins,
# and its statistics screen (read from its turn log, shot "statistics") must give the
# game's turns, the seconds they took and its realm's imps; the host who left must be
# back at the session menu. Both windows are then closed: both programs must end
# within 10 s.
#   network_game.sh DATAKIT PROGRAM X_CAPTURE X_LOCATE OUT_DIR [PLAYERS [TURNS [BRIDGE]]]
# PLAYERS is 2 (the default) to 4. With BRIDGE (the serial bridge program) two programs
# meet over the serial cable instead: each has one end of the bridge as its first port
# (SAVE\SERIAL.CFG), picks the Serial service and that port and a speed on the link
# settings screen. Clicks go where the screens draw their controls, each once the control shows
# the pointer over it; waits are on what the screens show. The host's name, and so its
# session's, holds this script's process id, and a joiner takes only the session of that
# name: another copy of this test, or any game on this machine's network, may list
# sessions beside it. Skips (77) without Xvfb or xdotool. OUT_DIR keeps each machine's
# shots (m0_lobby.png ...), turn log and standard error; the second game's shots are
# named m1_g2_statistics.png ...
set -euo pipefail
. "$(dirname "$(realpath "$0")")/xvfb_session.sh"
players=${6:-2} turns=${7:-500} bridge=${8:+$(realpath "$8")}
# Both seats act in the default game; the level voted for is then the first made for four.
both_seats=0
[ "$players" = 2 ] && [ -z "$bridge" ] && both_seats=1
vote_players=$players
[ $both_seats = 1 ] && vote_players=4
xvfb_demo Xvfb "$1" "$2" "$3" "$5"
command -v xdotool >/dev/null || { echo "no xdotool: skipped"; exit 77; }
locate=$(realpath "$4")
rm -f "$out"/*.log
names=(Alda$$ Brand Corr Dun)

declare -a display program_pid server_pid gx gy
bridge_pid=
# The programs end as a user's would (given 10 s), then their servers.
stop_all() {
  local p t
  for p in "${program_pid[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for t in $(seq 50); do
    for p in "${program_pid[@]}"; do kill -0 "$p" 2>/dev/null && break; done
    kill -0 "$p" 2>/dev/null || break
    sleep 0.2
  done
  for p in "${program_pid[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  for p in "${server_pid[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -z "$bridge_pid" ] || kill "$bridge_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stop_all EXIT

# --- the machines ----------------------------------------------------------------------

start_machine() {
  local m=$1 dir=$work/m$1
  cp -r "$demo" "$dir"
  [ -z "$bridge" ] || echo "com1 = $(sed -n "$(( m + 1 ))p" "$work/bridge")" >"$dir/SAVE/SERIAL.CFG"
  # The server takes the first free display and writes its number to descriptor 3.
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display$m" >/dev/null 2>&1 & server_pid[$m]=$!
  local n='' t
  for t in $(seq 100); do
    n=$(tr -dc 0-9 <"$work/display$m")
    [ -n "$n" ] && break
    kill -0 "${server_pid[$m]}" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$n" ] || { echo "no virtual X server: skipped"; exit 77; }
  display[$m]=:$n
  (cd "$dir" && DISPLAY=:$n SDL_AUDIODRIVER=dummy exec ./gloomhold_xp -nointro -nosound -turnlog "$out/m${m}_turns.log" \
     >"$out/m${m}_stdout.log" 2>"$out/m${m}_stderr.log") & program_pid[$m]=$!
}

on() { local m=$1; shift; DISPLAY=${display[$m]} "$@"; }
# Shots of the second game are named g2_...
round=
shot() { on "$1" "$capture" "$out/m$1_$round$2.png" | sed "s/^/m$1 $round$2: /"; }
snap() { on "$1" "$locate" snap "$work/m$1_$2.raw"; }
# changed M SNAP X Y W H: how many pixels of the rectangle differ from SNAP.
changed() { on "$1" "$locate" count "$work/m$1_$2.raw" "$3" "$4" "$5" "$6"; }
# until_changed M SNAP SECONDS X Y W H LEAST: waits until LEAST pixels of the rectangle changed.
until_changed() {
  local m=$1 name=$2 limit=$3 least=$8 t
  for t in $(seq $(( limit * 5 ))); do
    [ "$(changed "$m" "$name" "$4" "$5" "$6" "$7")" -ge "$least" ] && return 0
    sleep 0.2
  done
  return 1
}

# --- the pointer -------------------------------------------------------------------------
# The game moves its pointer by the system cursor's motion and warps the cursor back to
# the window's centre when it comes within 50 pixels of an edge. Moves are absolute
# cursor positions, at most 100 pixels apart, and a move into that margin waits until
# the warp has come, so no motion is counted against the wrong base.
cursor() { on "$1" xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/'; }
nudge() {
  local m=$1 rx=$2 ry=$3 c cx cy sx sy nx ny t
  while [ "$rx" -ne 0 ] || [ "$ry" -ne 0 ]; do
    c=$(cursor "$m"); cx=${c% *} cy=${c#* }
    sx=$(( rx > 100 ? 100 : (rx < -100 ? -100 : rx) )); sy=$(( ry > 100 ? 100 : (ry < -100 ? -100 : ry) ))
    nx=$(( cx + sx < 0 ? 0 : (cx + sx > 639 ? 639 : cx + sx) )); ny=$(( cy + sy < 0 ? 0 : (cy + sy > 479 ? 479 : cy + sy) ))
    on "$m" xdotool mousemove "$nx" "$ny"
    rx=$(( rx - (nx - cx) )) ry=$(( ry - (ny - cy) ))
    if [ "$nx" -lt 50 ] || [ "$nx" -gt 589 ] || [ "$ny" -lt 50 ] || [ "$ny" -gt 429 ]; then
      for t in $(seq 40); do [ "$(cursor "$m")" != "$nx $ny" ] && break; sleep 0.05; done
    else
      sleep 0.03
    fi
  done
}
# The menus' pointer is brought to the top-left corner (where no control is) and then
# to X Y; the network map's pointer moves from where it is, as its edges scroll the map.
point_at() { nudge "$1" -700 -520; nudge "$1" "$2" "$3"; gx[$1]=$2 gy[$1]=$3; }
move_to() { nudge "$1" $(( $2 - gx[$1] )) $(( $3 - gy[$1] )); gx[$1]=$2 gy[$1]=$3; }
press() { on "$1" xdotool mousedown 1; sleep 0.15; on "$1" xdotool mouseup 1; }
# The controls the script clicks: X Y where it points, then the rectangle of the control
# away from the pointer that lights up under it and how many of its pixels change then,
# at least and at most (a button's plate, or only a row's letters), which tells it from
# whatever else the same place shows on another screen.
network_game=(480 287 140 268 150 38 1000 6000)      # the main menu
ipx_row=(450 201 95 188 200 26 15 600)                # the service menu's second row
serial_row=(450 173 95 160 200 26 15 600)             # and its first
port_row=(300 167 95 156 200 22 15 600)               # the link settings' first port
speed_row=(300 297 95 286 200 22 15 600)              # and first speed
serial_start=(250 427 25 408 100 38 1000 3800)
serial_back=(560 427 325 408 100 38 1000 3800)
create=(560 369 325 350 100 38 1000 3800)             # the session menu
join=(290 369 25 350 100 38 1000 3800)
session_row=(450 165 95 154 300 22 15 600)
lobby_back=(560 429 325 410 100 38 1000 3800)         # the lobby
lobby_start=(250 429 25 410 100 38 1000 3800)
computer_switch=(540 241 285 222 100 38 1000 3800)

# lit M CONTROL...: points at the control from the corner (where no control is); true
# when it lights up.
lit() {
  local m=$1 n t
  nudge "$m" -700 -520; sleep 0.1; snap "$m" unlit
  nudge "$m" "$2" "$3"; gx[$m]=$2 gy[$m]=$3
  for t in 1 2 3 4 5; do
    n=$(changed "$m" unlit "$4" "$5" "$6" "$7")
    [ "$n" -ge "$8" ] && [ "$n" -le "$9" ] && return 0
    sleep 0.2
  done
  return 1
}
# step M SECONDS CONTROL NEXT: clicks CONTROL (8 numbers) once it lights up, until the
# NEXT control lights up instead (the click was taken and the next screen is there), for
# at most SECONDS: a screen on its way, or busy, may miss a click.
step() {
  local m=$1 end=$(( SECONDS + $2 ))
  shift 2
  while [ $SECONDS -lt $end ]; do
    lit "$m" "${@:1:8}" && { press "$m"; sleep 0.5; }
    lit "$m" "${@:9:8}" && return 0
  done
  echo "FAIL: machine $m: a click at $1 $2 did not lead on"; shot "$m" stuck; return 1
}
typed() { on "$1" xdotool type --delay 150 "$2"; on "$1" xdotool key Return; }

# --- the screens --------------------------------------------------------------------------
# Where the screens draw their controls (the menus' layout tables in gui/).

to_sessions() {
  local m=$1 end=$(( SECONDS + 90 ))
  until lit "$m" "${network_game[@]}"; do
    [ $SECONDS -lt $end ] || { echo "FAIL: machine $m: no main menu"; shot "$m" no_menu; return 1; }
  done
  step "$m" 30 "${network_game[@]}" "${ipx_row[@]}" || return 1
  if [ "$m" = 0 ]; then
    shot "$m" services
    # The wall behind the session menu's name field, bare on this screen.
    nudge "$m" -700 -520; sleep 0.5; snap "$m" services
  fi
  if [ -n "$bridge" ]; then
    step "$m" 30 "${serial_row[@]}" "${serial_back[@]}" || return 1
    nudge "$m" -700 -520; sleep 0.3; snap "$m" link
    lit "$m" "${port_row[@]}" && press "$m"
    until_changed "$m" link 5 242 110 200 34 20 || { echo "FAIL: machine $m: no port chosen"; shot "$m" stuck; return 1; }
    lit "$m" "${speed_row[@]}" && press "$m"
    until_changed "$m" link 5 242 240 200 34 20 || { echo "FAIL: machine $m: no speed chosen"; shot "$m" stuck; return 1; }
    [ "$m" = 0 ] && shot "$m" link_settings
    step "$m" 30 "${serial_start[@]}" "${create[@]}" || return 1
  else
    step "$m" 30 "${ipx_row[@]}" "${create[@]}" || return 1
  fi
  nudge "$m" -700 -520; sleep 0.5; snap "$m" sessions
}

type_name() {
  local m=$1 end=$(( SECONDS + 10 ))
  while :; do
    point_at "$m" 480 87; press "$m"
    until_changed "$m" sessions 1 200 70 280 34 20 && break
    [ $SECONDS -lt $end ] || { echo "FAIL: machine $m: the name field did not open"; return 1; }
  done
  # As many BackSpaces as a name has letters (19): the name typed last time goes whole.
  on "$m" xdotool key --delay 100 End $(printf 'BackSpace %.0s' $(seq 19))
  typed "$m" "${names[$m]}"
}

# A name is known by its letters as the screens draw them: what differs from the bare
# place behind them, kept by x_locate text and compared by x_locate same. The host's
# name field stands on the wall (bare in the snap "services"); a joiner's session menu
# shows the chosen session's name on a caption plate (empty in the snap "sessions").
own_name() {
  nudge 0 -700 -520; sleep 0.5
  [ "$(on 0 "$locate" text "$work/m0_services.raw" 200 77 300 30 200 77 "$work/own_name")" != "text 0" ] ||
    { echo "FAIL: the host's name field shows no name"; shot 0 stuck; return 1; }
}
# chosen_is_own M: the caption of machine M's session menu shows the host's name (a busy
# machine may show the last choice a while after a click: it looks twice before it says
# no).
chosen_is_own() {
  local look
  for look in 1 2; do
    sleep 0.5
    on "$1" "$locate" text "$work/m$1_sessions.raw" 182 114 250 30 182 114 "$work/m$1_chosen" >/dev/null
    "$locate" same "$work/own_name" "$work/m$1_chosen" >/dev/null && return 0
  done
  return 1
}
# rows_from_corner M: the pointer to the corner, where it lights no row, and the rows as
# they show then kept (snap "rows").
rows_from_corner() { point_at "$1" 0 0; sleep 0.1; snap "$1" rows; }
# row_lit M R: the pointer onto row R (0 to 2) of the session list; true when the row
# lights up under it, as a session listed there does unless it is the one chosen.
row_lit() {
  local m=$1 y=$(( 154 + 24 * $2 )) t n
  move_to "$m" 450 $(( y + 11 ))
  for t in 1 2 3 4 5; do
    n=$(changed "$m" rows 95 "$y" 300 22)
    [ "$n" -ge 15 ] && [ "$n" -le 600 ] && return 0
    sleep 0.2
  done
  return 1
}
# choose_own_session M: machine M clicks the sessions listed, row by row, until the one it
# chose is this game's, for at most 90 s. It never joins another: without its own
# session it fails, saying how many others were listed.
choose_own_session() {
  local m=$1 end=$(( SECONDS + 90 )) r listed=0
  while [ $SECONDS -lt $end ]; do
    chosen_is_own "$m" && return 0
    rows_from_corner "$m"
    for r in 0 1 2; do
      row_lit "$m" $r && press "$m" && chosen_is_own "$m" && return 0
    done
    sleep 1
  done
  rows_from_corner "$m"
  for r in 0 1 2; do row_lit "$m" $r && listed=$(( listed + 1 )); done
  [ "$(changed "$m" sessions 182 114 250 30)" = 0 ] || listed=$(( listed + 1 ))  # the one chosen
  shot "$m" no_own_session
  echo "FAIL: machine $m: no session named ${names[0]} listed; $listed others are (shot no_own_session)"
  return 1
}

create_session() {
  type_name 0 || return 1
  [ -n "$bridge" ] || own_name || return 1
  step 0 30 "${create[@]}" "${lobby_back[@]}" || return 1
  nudge 0 -700 -520; sleep 0.5; snap 0 lobby
}

join_session() {
  local m=$1 end
  type_name "$m" || return 1
  if [ -n "$bridge" ]; then
    # The serial service lists its one session, the cable's, from the start: its row,
    # until "Join" is no longer greyed.
    end=$(( SECONDS + 20 ))
    until lit "$m" "${session_row[@]}" && press "$m" && until_changed "$m" sessions 2 120 357 100 24 30; do
      [ $SECONDS -lt $end ] || { echo "FAIL: machine $m: the session could not be chosen"; shot "$m" stuck; return 1; }
    done
  else
    choose_own_session "$m" || return 1
    until_changed "$m" sessions 2 120 357 100 24 30 ||
      { echo "FAIL: machine $m: Join is greyed"; shot "$m" stuck; return 1; }
  fi
  [ "$m" = 1 ] && shot "$m" session
  step "$m" 30 "${join[@]}" "${lobby_back[@]}" || return 1
  nudge "$m" -700 -520; sleep 0.5; snap "$m" lobby
  until_changed 0 lobby 30 70 $(( 100 + 26 * m )) 200 24 30 || { echo "FAIL: the host does not list machine $m"; return 1; }
}

# tries N COMMAND...: COMMAND until it succeeds, at most N times.
tries() { local n=$1 t; shift; for t in $(seq "$n"); do "$@" && return 0; done; return 1; }
ally() { point_at 0 434 110; press 0; until_changed 1 choices 4 420 96 28 28 20; }             # places 0 and 1
computer_players() { lit 0 "${computer_switch[@]}" && press 0 && until_changed 1 choices 4 380 224 100 34 20; }
start() { lit 0 "${lobby_start[@]}" && press 0 && until_changed 0 before_map 4 0 0 640 480 50000; }

chat_and_choose() {
  local m
  typed 0 "hello from ${names[0]}"
  for m in $(seq 1 $(( players - 1 ))); do
    until_changed "$m" lobby 20 90 298 420 17 40 || { echo "FAIL: machine $m does not show the host's chat"; return 1; }
  done
  typed 1 "hi ${names[0]}"
  until_changed 0 lobby 20 90 315 420 17 40 || { echo "FAIL: the host does not show the answer"; return 1; }
  snap 1 choices
  tries 3 ally || { echo "FAIL: the alliance did not reach machine 1"; return 1; }
  tries 3 computer_players || { echo "FAIL: the computer players' switch did not reach machine 1"; return 1; }
  sleep 0.5; shot 0 lobby; shot 1 lobby
}

# On the network map every player points at the flag of the first level in the kit's
# level list (LEVELS/XP1LEV.TXT: number,players,flag x,flag y,name) that holds this many
# players. The map (1280 x 960) is shown from (320, 240) at first; a flag out of sight
# there is brought in by holding the pointer at the screen's edge towards it until the
# map stops at its border, so the view is known without reading it from the screen. The
# hand is drawn above and left of the pointer, so pointing at the foot of the flag leaves
# its caption (above the flag) in sight.
vote_level() {
  awk -F, -v n="$vote_players" '$2 >= n { print $1, $3, $4; exit }' "$demo/LEVELS/XP1LEV.TXT"
}
# edge_scroll M DX DY: the pointer pushed past an edge and held there until the map has
# scrolled to its border.
edge_scroll() {
  local m=$1
  nudge "$m" "$2" "$3"
  [ "$2" -lt 0 ] && gx[$m]=0; [ "$2" -gt 0 ] && gx[$m]=639
  [ "$3" -lt 0 ] && gy[$m]=0; [ "$3" -gt 0 ] && gy[$m]=479
  sleep 3
}
vote() {
  local m=$1 sx=320 sy=240 x='' y=''
  read -r _ x y < <(vote_level) || true
  [ -n "$y" ] || { echo "FAIL: the level list has no level for $players players"; return 1; }
  gx[$m]=320 gy[$m]=240
  if [ $(( x - sx )) -lt 40 ]; then sx=0; edge_scroll "$m" -400 0; fi
  if [ $(( x - sx )) -gt 600 ]; then sx=640; edge_scroll "$m" 400 0; fi
  if [ $(( y - sy )) -lt 40 ]; then sy=0; edge_scroll "$m" 0 -400; fi
  if [ $(( y - sy )) -gt 400 ]; then sy=480; edge_scroll "$m" 0 400; fi
  x=$(( x - sx )) y=$(( y - sy ))
  move_to "$m" 320 240
  sleep 0.5
  snap "$m" map
  move_to "$m" $(( x + 5 )) $(( y + 34 ))
  until_changed "$m" map 5 $(( x - 31 )) $(( y - 12 )) 80 20 200 || { echo "FAIL: machine $m: no caption over the flag"; shot "$m" stuck; return 1; }
  [ "$m" = 0 ] && shot "$m" network_map
  press "$m"
}

start_and_vote() {
  local m
  for m in $(seq 0 $(( players - 1 ))); do snap "$m" before_map; done
  tries 3 start || { echo "FAIL: the lobby's Start was not taken"; return 1; }
  for m in $(seq 1 $(( players - 1 ))); do
    until_changed "$m" before_map 30 0 0 640 480 50000 || { echo "FAIL: machine $m did not reach the network map"; return 1; }
  done
  sleep 1
  for m in $(seq 0 $(( players - 1 ))); do vote "$m" || return 1; done
}

play_turns() {
  local m n end=$(( SECONDS + 120 )) shot_taken=0
  while [ $SECONDS -lt $end ]; do
    n=$turns
    for m in $(seq 0 $(( players - 1 ))); do
      local lines; lines=$(wc -l <"$out/m${m}_turns.log" 2>/dev/null || echo 0)
      [ "$lines" -lt "$n" ] && n=$lines
    done
    [ $shot_taken = 0 ] && [ "$n" -ge 40 ] && { shot 0 level; shot_taken=1; }
    [ "$n" -ge "$turns" ] && return 0
    sleep 1
  done
  echo "FAIL: the machines played $n of $turns turns"; return 1
}

# --- both seats play -----------------------------------------------------------------------
# In play the pointer is drawn where the game keeps it, which the cursor's motion moves:
# aim brings the drawn arrow onto the target, correcting from where it is seen drawn
# within 80 pixels of where it is kept (over the view it may have another shape).
drawn_at() {
  local x=$(( gx[$1] > 80 ? gx[$1] - 80 : 0 )) y=$(( gy[$1] > 80 ? gy[$1] - 80 : 0 ))
  on "$1" "$locate" pointer $x $y 161 161 | sed 's/^pointer //'
}
aim() {
  local m=$1 x=$2 y=$3 t p
  for t in 1 2 3 4; do
    p=$(drawn_at "$m")
    [ "$p" = none ] && p="${gx[$m]} ${gy[$m]}"
    [ "$p" = "$x $y" ] && break
    nudge "$m" $(( x - ${p% *} )) $(( y - ${p#* } )); sleep 0.3
    gx[$m]=$x gy[$m]=$y
  done
}
# tap M X Y [BUTTON]: a click there, the button held over a few turns.
tap() { aim "$1" "$2" "$3"; on "$1" xdotool mousedown "${4:-1}"; sleep 0.5; on "$1" xdotool mouseup "${4:-1}"; sleep 0.3; }
key() { on "$1" xdotool keydown "$2"; sleep "${3:-0.3}"; on "$1" xdotool keyup "$2"; }
# figure M P N: the N-th figure (0 slabs marked, 1 room slabs, 2 things held, 3 imps,
# 4 gold) of realm P on machine M's last logged turn.
figure() { tail -n 1 "$out/m$1_turns.log" | tr ' ' '\n' | sed -n "s/^p$2://p" | cut -d, -f$(( $3 + 1 )); }
# until_figure P N OP VALUE WHAT: waits, up to 20 s, until the figure holds on both
# machines (OP as test's -ge, -eq ...).
until_figure() {
  local t a b
  for t in $(seq 80); do
    a=$(figure 0 "$1" "$2"); b=$(figure 1 "$1" "$2")
    [ -n "$a" ] && [ -n "$b" ] && [ "$a" "$3" "$4" ] && [ "$b" "$3" "$4" ] && { echo "  $5: $a on the host, $b on the joiner"; return 0; }
    sleep 0.25
  done
  echo "FAIL: $5: realm $1's figure $2 is ${a:-none} on the host and ${b:-none} on the joiner, not $3 $4"; return 1
}
paused_turns() { awk '$4 == 1' "$out/m$1_turns.log" | wc -l; }

# Where the view on the heart (key H), zoomed out as far as it goes (End), shows earth
# and claimed floor: the joiner's realm (the second) and the host's; where the side
# panel draws its tabs, the rooms' first button (the treasury) and the powers' second
# (create imp).
earth=(590 300) room_floor=(250 200) floor=(520 200) host_earth=(300 390)
# The slab tools (a room, a drop from the hand) aim with the top of the box drawn round
# the slab, a wall's height (44 pixels, zoomed out as far as it goes) above its floor.
room_top=(250 156) floor_top=(520 156)
rooms_tab=(42 211) powers_tab=(70 211) creatures_tab=(126 211) treasury=(17 296) create_imp=(49 296) imps_row=(11 269)

# H glides the view to the heart, an eighth of the way a turn (at most 9 turns), and
# while it glides the game takes no camera key and no click; End held then zooms out by
# a step a turn, as far as it goes (at most 7 steps). So End is held over 30 turns of
# the machine's own log, and the tap comes after them, however slowly the turns come.
turns_pass() {
  local m=$1 n=$2 from t
  from=$(wc -l <"$out/m${m}_turns.log")
  for t in $(seq 600); do
    [ "$(wc -l <"$out/m${m}_turns.log")" -ge $(( from + n )) ] && return 0
    sleep 0.1
  done
  return 1
}
view_on_heart() {
  local m=$1 passed=0
  # Where the game keeps the pointer after the menus and the network map is not where
  # the script last put it; over the view it is drawn as a hand, which aim cannot find.
  # So it is brought to the corner and then onto the side panel, where the arrow shows:
  # from there aim's first correction is exact.
  nudge "$m" -700 -520; nudge "$m" 100 150; gx[$m]=100 gy[$m]=150
  key "$m" h
  on "$m" xdotool keydown End
  turns_pass "$m" 30 && passed=1
  on "$m" xdotool keyup End
  [ $passed = 1 ] || { echo "FAIL: machine $m played no 30 turns in a minute"; shot "$m" stuck; return 1; }
}

# The joiner's realm does only what the joiner does: nothing marked or built before it
# acts, then exactly the one slab it marks and the one it builds (a computer in its seat
# would mark and build on its own).
joiner_acts() {
  local m=1 imps gold
  view_on_heart $m || return 1
  shot $m heart
  until_figure 1 0 -eq 0 "slabs marked before the joiner acts" || return 1
  until_figure 1 1 -eq 0 "room slabs built before the joiner acts" || return 1
  tap $m "${earth[@]}"
  until_figure 1 0 -eq 1 "the joiner marked earth" || return 1
  tap $m "${rooms_tab[@]}"; tap $m "${treasury[@]}"; tap $m "${room_top[@]}"; shot $m room
  until_figure 1 1 -eq 1 "the joiner built a room slab" || return 1
  tap $m "${room_floor[@]}" 3                              # the hand again
  tap $m "${creatures_tab[@]}"; tap $m "${imps_row[@]}"
  until_figure 1 2 -eq 1 "the joiner picked up an imp" || return 1
  tap $m "${floor_top[@]}" 3
  until_figure 1 2 -eq 0 "the joiner dropped it" || return 1
  imps=$(figure 1 1 3)
  tap $m "${powers_tab[@]}"; tap $m "${create_imp[@]}"; tap $m "${floor[@]}"; shot $m cast
  until_figure 1 3 -gt "$imps" "the joiner cast an imp" || return 1
  tap $m "${floor[@]}" 3
  key $m p 1.2
  local t
  for t in $(seq 40); do [ "$(paused_turns 0)" -gt 0 ] && [ "$(paused_turns 1)" -gt 0 ] && break; sleep 0.25; done
  shot 0 paused; shot $m paused
  [ "$(paused_turns 0)" -gt 0 ] && [ "$(paused_turns 1)" -gt 0 ] || { echo "FAIL: the joiner's pause did not pause both machines"; return 1; }
  echo "  the joiner paused both machines"
  local lines try
  for try in 1 2 3; do                     # a press may come while the pause is still taken
    sleep 2; key $m p
    lines=$(wc -l <"$out/m0_turns.log")
    for t in $(seq 20); do [ "$(wc -l <"$out/m0_turns.log")" -gt $(( lines + 20 )) ] && break 2; sleep 0.25; done
  done
  [ "$(tail -n 1 "$out/m0_turns.log" | cut -d" " -f4)" = 0 ] || { echo "FAIL: the joiner's second P did not unpause"; return 1; }
  echo "  the joiner unpaused them"
}

host_acts() {
  view_on_heart 0 || return 1
  shot 0 heart
  tap 0 "${host_earth[@]}"
  until_figure 0 0 -ge 1 "the host marked earth"
}

# quits M: machine M leaves through the menu's Quit and its confirmation, where each is drawn.
quits() {
  local m=$1 f
  tap "$m" 102 48
  sleep 1; f=($(on "$m" "$locate" frame 140 40 500 310))
  [ "${f[1]}" != none ] || { echo "FAIL: machine $m: the menu did not open"; return 1; }
  tap "$m" $(( f[1] + 12 + 48 * 5 + 23 )) $(( f[2] + 68 ))
  sleep 1; f=($(on "$m" "$locate" frame 140 40 500 310))
  [ "${f[1]}" != none ] || { echo "FAIL: machine $m: the quit dialog did not open"; return 1; }
  tap "$m" $(( f[1] + 138 + 23 )) $(( f[2] + 58 + 16 ))
}

# The joiner plays on once the host has left: its seat stays its own, the computer takes
# the host's, and the joiner's turn log keeps growing.
# joiner_plays_on FROM: FROM its log's lines when the host left.
joiner_plays_on() {
  local t from=$1
  for t in $(seq 120); do
    [ "$(wc -l <"$out/m1_turns.log")" -ge $(( from + 100 )) ] && { shot 1 after_host_left; return 0; }
    sleep 0.5
  done
  shot 1 after_host_left; echo "FAIL: the joiner played no more turns after the host left"; return 1
}

# Both windows closed (the window system's close reaches the program as this signal
# does): both programs must have ended within 10 s.
close_both() {
  local m t
  for m in 0 1; do kill -TERM "${program_pid[$m]}"; done
  for t in $(seq 50); do
    kill -0 "${program_pid[0]}" 2>/dev/null || kill -0 "${program_pid[1]}" 2>/dev/null || { echo "  both programs ended $(( t / 5 )) s after the close"; return 0; }
    sleep 0.2
  done
  echo "FAIL: a program still runs 10 s after its window was closed"; return 1
}

# Where the level shows each machine's pointer.
find_pointers() {
  local m p
  for m in 0 1; do
    p=$(on $m "$locate" pointer 0 0 640 480 | sed 's/^pointer //')
    [ "$p" = none ] && p="320 240"
    gx[$m]=${p% *} gy[$m]=${p#* }
  done
}

# at_sessions M: waits until machine M shows the session menu, as a player who left a
# network game finds it, and keeps what it shows.
at_sessions() {
  local m=$1 end=$(( SECONDS + 30 ))
  until lit "$m" "${create[@]}"; do
    [ $SECONDS -lt $end ] || { echo "FAIL: machine $m is not back at the session menu"; shot "$m" not_sessions; return 1; }
  done
  nudge "$m" -700 -520; sleep 0.5; snap "$m" sessions
}

# Each machine's turn log from where its second game begins.
declare -a game2_from=(0 0)
game2_lines() { tail -n +$(( game2_from[$1] + 1 )) "$out/m$1_turns.log" | grep -v '^statistics'; }
# statistic M LABEL: the figure of that row in machine M's last statistics line.
statistic() { grep '^statistics' "$out/m$1_turns.log" | tail -n 1 | tr '|' '\n' | sed -n "s/^$2=//p"; }

# The host, back at the session menu, makes the second game's session while the joiner
# still plays the first.
host_opens_second_game() {
  at_sessions 0 || return 1
  shot 0 after_quit
  game2_from[0]=$(wc -l <"$out/m0_turns.log")
  create_session
}
# A second game between the same two machines, on a level made for two with no
# computer: once the host has left, the joiner is the last one in it and wins, and its
# statistics must give the game's figures: the turns it played, the seconds they took
# (at most 20 turns a second, and no more than the clock saw), its realm's imps.
last_one_standing() {
  local t n started turns seconds imps lit
  stage "the joiner joins a second game for two"
  at_sessions 1 || return 1
  game2_from[1]=$(wc -l <"$out/m1_turns.log")
  round=g2_
  join_session 1 || return 1
  vote_players=2
  start_and_vote || return 1
  started=$SECONDS
  for t in $(seq 240); do
    n=$(( $(game2_lines 0 | wc -l) < $(game2_lines 1 | wc -l) ? $(game2_lines 0 | wc -l) : $(game2_lines 1 | wc -l) ))
    [ "$n" -ge 100 ] && break
    sleep 0.5
  done
  [ "$n" -ge 100 ] || { echo "FAIL: the second game played $n of 100 turns"; return 1; }
  stage "level $(vote_level | cut -d" " -f1): the host quits"
  find_pointers
  shot 1 level
  quits 0 || return 1
  for t in $(seq 80); do [ -n "$(statistic 1 Imps)" ] && break; sleep 0.25; done
  [ -n "$(statistic 1 Imps)" ] || { echo "FAIL: the joiner shows no statistics after the host left"; shot 1 no_statistics; return 1; }
  sleep 2; lit=$(shot 1 statistics | sed -n 's/.*, \([0-9]*\) pixels not black.*/\1/p')
  turns=$(statistic 1 "Game turns") seconds=$(statistic 1 "Seconds played") imps=$(statistic 1 Imps)
  local last; last=$(game2_lines 1 | tail -n 1)
  local logged_turn=${last%% *} logged_imps; logged_imps=$(echo "$last" | tr ' ' '\n' | sed -n 's/^p1://p' | cut -d, -f4)
  echo "  the joiner's statistics: $turns game turns, $seconds seconds played, $imps imps (its log: turn $logged_turn, $logged_imps imps; $(( SECONDS - started )) s on the clock); ${lit:-no} pixels lit"
  local status=0
  [ "${lit:-0}" -ge 20000 ] || { echo "FAIL: the statistics screen shows too little"; status=1; }
  [ "$turns" -ge 100 ] && [ "$turns" -le $(( logged_turn + 1 )) ] && [ "$turns" -ge $(( logged_turn - 1 )) ] ||
    { echo "FAIL: the statistics give $turns game turns, the joiner logged $logged_turn"; status=1; }
  [ "$seconds" -ge $(( turns / 20 - 1 )) ] && [ "$seconds" -le $(( SECONDS - started + 2 )) ] ||
    { echo "FAIL: $seconds seconds played for $turns turns in $(( SECONDS - started )) s on the clock"; status=1; }
  [ "$imps" = "$logged_imps" ] && [ "$imps" -gt 0 ] ||
    { echo "FAIL: the statistics give $imps imps, the joiner's realm has $logged_imps"; status=1; }
  at_sessions 0 || status=1
  [ -z "$(statistic 0 Imps)" ] || { echo "FAIL: the host who left was shown statistics"; status=1; }
  return $status
}

both_seats_play() {
  stage "both seats act"
  find_pointers
  joiner_acts || return 1
  host_acts || return 1
  stage "the host quits"
  quits 0 || return 1
  local from; from=$(wc -l <"$out/m1_turns.log")
  host_opens_second_game || return 1
  joiner_plays_on "$from" || return 1
  stage "the joiner quits"
  quits 1 || return 1
  last_one_standing || return 1
  close_both
}

# --- the run ------------------------------------------------------------------------------

stage() { echo "$SECONDS s: $1"; }
play() {
  local m
  for m in $(seq 0 $(( players - 1 ))); do to_sessions "$m" || return 1; done
  stage "sessions"
  create_session || return 1
  for m in $(seq 1 $(( players - 1 ))); do join_session "$m" || return 1; done
  stage "lobby"
  chat_and_choose || return 1
  stage "chat and choices"
  start_and_vote || return 1
  stage "votes for level $(vote_level | cut -d" " -f1)"
  play_turns || return 1
  [ $both_seats = 0 ] || both_seats_play
}

if [ -n "$bridge" ]; then
  # The bridge runs until its standard input closes: a pipe this script holds open.
  mkfifo "$work/hold"
  "$bridge" <"$work/hold" >"$work/bridge" 2>"$out/bridge_stderr.log" & bridge_pid=$!
  exec 9>"$work/hold"
  for t in $(seq 50); do [ "$(wc -l <"$work/bridge")" -ge 2 ] && break; sleep 0.1; done
fi
for m in $(seq 0 $(( players - 1 ))); do start_machine "$m"; done
status=0
play || status=1
# Every turn both logged, game by game; a machine that stopped first logged fewer.
# turns_of M FROM TO: machine M's turn lines FROM+1..TO (TO empty: to the end).
turns_of() { sed -n "$(( $2 + 1 )),${3:-\$}p" "$out/m$1_turns.log" | grep -v '^statistics' || true; }
agree() {
  local m common
  common=$(for m in $(seq 0 $(( players - 1 ))); do turns_of "$m" "${from[$m]}" "${to[$m]}" | wc -l; done | sort -n | head -n 1)
  [ $both_seats = 1 ] || common=$turns
  for m in $(seq 1 $(( players - 1 ))); do
    if ! cmp -s <(turns_of 0 "${from[0]}" "${to[0]}" | head -n "$common") <(turns_of "$m" "${from[$m]}" "${to[$m]}" | head -n "$common"); then
      echo "FAIL: the turn logs of machines 0 and $m differ$1"
      diff <(turns_of 0 "${from[0]}" "${to[0]}" | head -n "$common") <(turns_of "$m" "${from[$m]}" "${to[$m]}" | head -n "$common") | head -5
      status=1
    fi
  done
}
declare -a from=(0 0 0 0) to=('' '' '' '')
if [ "${game2_from[1]}" -gt 0 ]; then
  to=("${game2_from[@]}"); agree " in the first game"
  from=("${game2_from[@]}") to=('' ''); agree " in the second game"
else
  agree ""
fi
for m in $(seq 0 $(( players - 1 ))); do
  echo "machine $m: $(wc -l <"$out/m${m}_turns.log") turns logged"
  if grep -q "Sanitizer" "$out/m${m}_stderr.log"; then echo "FAIL: machine $m: sanitizer report"; status=1; fi
done
[ $status = 0 ] && echo "PASS: $players machines played $turns turns alike in $SECONDS s"
exit $status
