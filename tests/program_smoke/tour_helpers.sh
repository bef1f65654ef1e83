# The person's tour (person_tour.sh), sourced inside its virtual X session after
# pointer.sh, with X_LOCATE set. Every wait is on a condition of the picture, with a
# limit; the clicks go where the picture shows the target.

# check NAME RESULT [WHY]: RESULT 0 passes; otherwise FAIL, saying why.
check() {
  if [ "$2" -eq 0 ]; then echo "PASS $1"; return 0; fi
  echo "FAIL $1: ${3:-}"
  return 1
}

snap() { "$X_LOCATE" snap "$GH_WORK/$1.raw"; }
# changed_since SNAP X Y W H: "N X0 Y0 X1 Y1 CX CY" of the largest change, or "0".
changed_since() { "$X_LOCATE" diff "$GH_WORK/$1.raw" "$2" "$3" "$4" "$5" | sed 's/^changed //; s/ box//; s/ centre//'; }
# until_changed SNAP SECONDS X Y W H [LEAST]: waits until at least LEAST pixels (default
# 200) of the rectangle differ from SNAP; prints the change, 1 when none came.
until_changed() {
  local name=$1 limit=$2 least=${7:-200} t=0 c
  while [ $t -lt $(( limit * 4 )) ]; do
    c=$(changed_since "$name" "$3" "$4" "$5" "$6")
    [ "${c%% *}" -ge "$least" ] && { echo "$c"; return 0; }
    sleep 0.25; t=$(( t + 1 ))
  done
  echo "0"; return 1
}
# until_still SECONDS X Y W H: waits until the rectangle stands still: fewer than 1 in 50
# of its pixels change over half a second (the view's lights flicker and its creatures
# walk; a scrolling view or a screen that changes moves nearly all of them).
until_still() {
  local limit=$1 t n
  shift
  snap still
  for t in $(seq $(( limit * 2 ))); do
    sleep 0.5
    n=$("$X_LOCATE" count "$GH_WORK/still.raw" "$@")
    [ "$n" -lt $(( $3 * $4 / 50 )) ] && return 0
    snap still
  done
  return 1
}
# A click in the front end from the pointer homed at the top-left corner: the front
# end's screens put the pointer where they like.
fe_click() { xdotool mousemove 320 240; sleep 0.2; corner; click "$1" "$2"; }
# view_on KEY: the pointer homed at the picture's top-left corner (40 lines down, below
# the menu strip: the view scrolls meanwhile), to (320, 240), then KEY brings the view
# to its place (H the heart, T the treasury) and it settles. Within a stage the pointer
# then moves by relative steps from there; a stage after which the game may have moved
# the pointer starts again with view_on.
view_on() {
  corner 40; move_to 320 240
  press "$1"; sleep 0.5; until_still 20 140 40 500 270 || true
}
# pointer_drawn: where the picture shows the arrow pointer within 80 pixels of where it
# is kept ("X Y"), or "none" (another pointer shape, or none drawn).
pointer_drawn() {
  local p; p=$("$X_LOCATE" pointer $(( px - 80 )) $(( py - 80 )) 161 161)
  echo "${p#pointer }"
}
# sync_pointer: the kept place corrected from the picture when the arrow is drawn
# elsewhere on two looks a frame or two apart (the first may be a frame old). A place
# kept wrong would send every later click off its target.
sync_pointer() {
  local seen again
  seen=$(pointer_drawn)
  [ "$seen" = none ] || [ "$seen" = "$px $py" ] && return 0
  sleep 0.4; again=$(pointer_drawn)
  [ "$again" = "$seen" ] || return 0
  echo "pointer drawn at ($seen), kept at ($px $py): corrected"
  set -- $seen
  px=$1 py=$2
}
# play_click X Y [BUTTON]: a click there, the button held over two turns.
play_click() {
  sync_pointer
  move_to "$1" "$2"; sleep 0.3; xdotool mousedown "${3:-1}"; sleep 0.5; xdotool mouseup "${3:-1}"; sleep 0.3
}
near() { local d=$(( $1 - $2 )); [ ${d#-} -le "$3" ]; }

# --- the front end -----------------------------------------------------------------------

front_end_start() {
  step_wait=0.1
  changed_from "$(digest)" 60              # the legal screen
  snap legal
  # The main menu: the screen stops changing once the timed screens have passed.
  sleep 2; until_still 40 0 0 640 480
  # Kept with the pointer off every row, so that no row is lit by it.
  xdotool mousemove 320 240; sleep 0.2; corner; sleep 1
  snap main_menu
}

# until_menu_with_box SECONDS WANT: waits until the screen is the main menu (its title
# strip and lower rows as kept: the loading screen before it has neither) with the
# message box over its middle (WANT 1) or without it (WANT 0). The box's grey differs
# only a little from the rows under it, so the middle is compared finely: the box
# covers most of it, a row lit by the pointer less than half.
until_menu_with_box() {
  local t middle top low
  for t in $(seq $(( $1 * 4 ))); do
    top=$(changed_since main_menu 0 0 640 80); low=$(changed_since main_menu 150 320 340 120)
    middle=$("$X_LOCATE" diff "$GH_WORK/main_menu.raw" 150 190 340 100 20 | sed 's/^changed //')
    menu_seen="changed pixels: title ${top%% *}, middle ${middle%% *}, lower rows ${low%% *}"
    if [ "${top%% *}" -lt 2000 ] && [ "${low%% *}" -lt 2000 ]; then
      [ "$2" = 1 ] && [ "${middle%% *}" -ge 20000 ] && return 0
      [ "$2" = 0 ] && [ "${middle%% *}" -lt 500 ] && return 0
    fi
    sleep 0.25
  done
  return 1
}

# The load list's only row holds the damaged save: the main menu comes back and says so
# until a click, which runs no button under it.
refused_save_in_front_end() {
  front_end_click 320 241 || { check load_list 1 "the load list did not open"; return; }
  fe_click 150 172
  local shown=0 gone=0
  until_menu_with_box 30 1 && shown=1
  sleep 1; shot load_refused 0
  check front_end_refused_save_message $(( 1 - shown )) "no message on the main menu after the refused save ($menu_seen)"
  fe_click 320 104                         # on "Start campaign", under the message
  until_menu_with_box 10 0 && gone=1
  check message_goes_on_a_click $(( 1 - gone )) "the message stayed, or the click left the main menu ($menu_seen)"
  sleep 2; corner; sleep 1                 # the pointer off the row it lit
  local still; still=$(changed_since main_menu 0 0 640 480)
  check message_click_runs_no_button $(( ${still%% *} < 2000 ? 0 : 1 )) "the click under the message ran the button"
}

define_keys_screen() {
  front_end_click 320 334 || { check options 1 "the options did not open"; return; }
  front_end_click 320 353 || check define_keys 1 "Define keys did not open"
  sleep 1; shot define_keys 0
  front_end_click 320 427 || true          # back, to the options
  front_end_click 320 427 || true          # back, to the main menu
  sleep 1
}

# to_level_1 SHOT: level 1 from the campaign map, standing still; a shot of its start.
# flag_drawn: the campaign map's first flag, where its pale yellow cloth is drawn, in
# $flag ("N X0 Y0 X1 Y1 CX CY"); false when none is.
# flag_drawn [R G B]: the same for the cloth of another colour (level 2's is red).
flag_drawn() {
  flag=$("$X_LOCATE" colour "${1:-252}" "${2:-252}" "${3:-160}" 0 0 640 480 | sed 's/^changed //; s/ box//; s/ centre//')
  [ "${flag%% *}" -ge 20 ]
}

# to_level_1 SHOT: level 1 from the campaign map (opened from the main menu unless a
# level left has brought it back), standing still; a shot of its start.
to_level_1() {
  local name=$1
  if ! flag_drawn; then
    front_end_click 320 104 || { check campaign_map 1 "Start campaign did not open the map"; return 1; }
  fi
  until_still 20 0 0 640 480 || true
  px=320 py=240                            # the map centres the pointer
  snap campaign
  flag_drawn || { check campaign_flag 1 "no flag on the campaign map"; return 1; }
  set -- $flag
  click "$6" "$7"
  until_changed campaign 60 0 0 640 480 20000 >/dev/null || { check level_1 1 "the level did not start"; return 1; }
  sleep 2; until_still 30 140 40 500 270 || true
  shot "$name" 0
  px=320 py=240
}

parchment_map() {
  view_on h
  snap dungeon
  press m
  until_changed dungeon 20 0 0 640 480 20000 >/dev/null || check parchment_map_opens 1 "M left the view as it was"
  sleep 1; shot parchment_map 0
  snap parchment
  press m
  until_changed parchment 20 0 0 640 480 20000 >/dev/null || check parchment_map_closes 1 "M left the map on"
  sleep 1
}

# --- the hand -------------------------------------------------------------------------------

# The view on the heart, standing still, the pointer homed at the picture's corner and
# moved to (320, 240).
view_on_heart() { view_on h; }

# Two places on the heart room's floor as the view on the heart shows it, left and right
# of the heart.
floor_a="320 185" floor_b="455 185"

# The slab tools (a room, a drop from the hand) aim with the top of the box drawn round
# the slab, a wall's height above its floor: on screen 44 pixels zoomed out as far as
# it goes, 128 zoomed in as far as it goes (the height scales with the zoom).
wall_out=44 wall_in=128

# held_at X Y: with the pointer at (X, Y), how the picture there differs from the snap
# empty_X_Y taken with the hand empty, in $held: "BODY PORTRAIT", the changed pixels
# below the pointer (where a held creature hangs) and up to its right (where the hand
# shows the portraits of what it holds). The functions that move the pointer give
# their results in variables: a command substitution's subshell would lose the
# pointer's place (px, py).
held_at() {
  move_to "$1" "$2"; sleep 0.7
  local body portrait
  body=$(changed_since "empty_$1_$2" $(( $1 - 15 )) $(( $2 + 6 )) 30 45)
  portrait=$(changed_since "empty_$1_$2" $(( $1 + 10 )) $(( $2 - 70 )) 80 60)
  held="${body%% *} ${portrait%% *}"
}

creature_in_the_hand() {
  view_on_heart
  local spot
  for spot in "$floor_a" "$floor_b"; do move_to $spot; sleep 0.7; snap "empty_${spot/ /_}"; done
  play_click 126 211                       # the creatures tab
  sleep 1
  snap before_pick
  play_click 11 269                        # the imps' portrait, where it is drawn: an imp into the hand
  until_changed before_pick 10 0 250 140 40 20 >/dev/null || true   # its row's counts
  sleep 1
  view_on_heart                            # the panel's pick may move the pointer
  # In the hand at both places (its portrait by the pointer), and hanging below the
  # pointer at one at least (an imp at work may pass under the other and be lit there).
  local a b ok=1 hangs=0
  held_at $floor_a; a=$held
  shot creature_in_hand 0
  held_at $floor_b; b=$held
  shot creature_in_hand_b 0
  set -- $a $b
  [ "$1" -gt 150 ] || [ "$3" -gt 150 ] && hangs=1
  [ "$2" -gt 100 ] && [ "$4" -gt 100 ] && [ $hangs = 1 ] && ok=0
  check creature_held_over_pointer $ok "changed pixels below the pointer and at the hand's portraits: ($a) at ($floor_a), ($b) at ($floor_b)"
}

# drop_and_find X Y: drops the held creature on the floor drawn at (X, Y), the pointer on
# the top of the box drawn round its slab, and finds it on the floor by the
# change about that place (where its body stands, its feet there: the bubble over its
# head and the hand's portraits, which went with the drop, are further up) once the
# pointer has gone (it stands on its cell's middle, which at this view lies some 30
# pixels left of the place; the heart's glow begins some 50 pixels right of it);
# "CX CY FEET" (its centre and lowest row) goes to $found, "none"
# when nothing came, and its box ("X0 Y0 X1 Y1") to $found_box. Quick: a creature set
# down soon walks off to work.
drop_and_find() {
  local x=$1 y=$2
  move_to "$x" $(( y + 110 )); sleep 0.5
  snap floor_without
  move_to "$x" $(( y - wall_in )); sleep 0.2
  xdotool mousedown 3; sleep 0.3; xdotool mouseup 3
  move_to "$x" $(( y + 110 ))
  # The first look that shows it landed: its lowest row down at the floor.
  local t c
  found=none found_box=none
  for t in $(seq 40); do
    c=$(changed_since floor_without $(( x - 60 )) $(( y - 45 )) 90 65)
    set -- $c
    if [ "$1" -ge 150 ] && [ "$5" -ge $(( y - 20 )) ]; then found="$6 $7 $5" found_box="$2 $3 $4 $5"; return; fi
    sleep 0.1
  done
}

drop_pick_possess() {
  set -- $floor_a
  local x=$1 y=$2 at; drop_and_find $x $y; at=$found
  set -- $at
  # Its feet on the floor a wall's height below the pointer, on the cell there: a creature
  # is set down on the middle of a cell, which at this zoom is up to some 36 pixels aside.
  local ok=1 box=($found_box)
  [ "$1" != none ] && near "$3" $y 24 && [ $x -ge $(( box[0] - 36 )) ] && [ $x -le $(( box[2] + 36 )) ] && ok=0
  check creature_dropped_at_pointer $ok "the dropped imp is drawn about ($at: centre, feet; box $found_box), the floor aimed at was ($x $y)"
  shot dropped 0
  [ "$1" = none ] && return
  local cx=$1 cy=$2
  # Picked up where it is drawn: the hand shows it by the pointer.
  move_to "$cx" "$cy"; xdotool mousedown 1; sleep 0.3; xdotool mouseup 1
  held_at $floor_b
  check creature_picked_where_drawn $(( ${held#* } > 100 ? 0 : 1 )) "a click on the imp at ($cx $cy) put nothing in the hand ($held)"
  drop_and_find $x $y; at=$found
  set -- $at
  [ "$1" = none ] && { check creature_dropped_again 1 "no imp on the floor"; return; }
  cx=$1 cy=$2
  # Possessed: Shift held at the release of a click on it; the side panel becomes the
  # creature's, and a right click gives the dungeon view back.
  snap before_possess
  move_to "$cx" "$cy"
  xdotool mousedown 1; sleep 0.5; xdotool keydown shift mouseup 1; sleep 0.5; xdotool keyup shift
  local panel; panel=$(until_changed before_possess 15 0 194 140 40 200 || true)
  check creature_possessed $(( ${panel%% *} > 0 ? 0 : 1 )) "Shift and a click on the imp at ($cx $cy) did not possess it"
  [ "${panel%% *}" -gt 0 ] || return
  sleep 3; shot first_person 0
  snap possessed
  xdotool mousedown 3; sleep 0.5; xdotool mouseup 3
  local back; back=$(until_changed possessed 20 0 194 140 40 200 || true)
  check creature_left $(( ${back%% *} > 0 ? 0 : 1 )) "a right click did not leave the imp"
  sleep 3
}

# --- rooms -------------------------------------------------------------------------------

# place_room NAME COLUMN X Y: the room from the rooms tab's first row, placed on the
# floor drawn at (X, Y) by a click on the top of the box round its slab (the view zoomed
# out); the floor there must change.
place_room() {
  local name=$1 column=$2 x=$3 y=$4
  play_click 42 211                        # the rooms tab
  sleep 0.5
  play_click $(( 17 + 32 * column )) 296   # the room's button
  sleep 0.5
  move_to "$x" $(( y + 100 ))
  snap "before_$name"
  play_click "$x" $(( y - wall_out ))
  move_to "$x" $(( y + 100 )); sleep 1
  # Compared finely: away from the heart the floor is dimly lit.
  local c; c=$("$X_LOCATE" diff "$GH_WORK/before_$name.raw" $(( x - 40 )) $(( y - 30 )) 80 60 16 | sed 's/^changed //; s/ box//; s/ centre//')
  set -- $c
  local ok=1
  [ $# -gt 1 ] && [ "$1" -gt 150 ] && [ "$2" -le "$x" ] && [ "$4" -ge "$x" ] && [ "$3" -le "$y" ] && [ "$5" -ge "$y" ] && ok=0
  check "${name}_placed_on_dug_floor" $ok "the floor at ($x $y) did not become a $name (${c})"
  xdotool mousedown 3; sleep 0.4; xdotool mouseup 3   # the hand again
  sleep 0.5
}

# The view on level 1's treasury zoomed out as far as it goes: the claimed ground that
# rings it at (275 228), (420 165) and (335 285) (its door, between two walls, right).
view_on_treasury() {
  view_on t
  press End 5
  until_still 20 140 40 500 270 || true
}

# A lair and a hatchery on the claimed ground: not yet the level's objective, which wants
# the treasury built on too.
rooms() {
  view_on_treasury
  place_room lair 1 275 228
  shot placed_lair 0
  place_room hatchery 2 420 165
  press Home 5                             # zoomed in again, as the hand's stage expects
  until_still 20 140 40 500 270 || true
}

# Level 1's objective ("Build a treasury and a lair") met from the mouse alone in a fresh
# start of the level: the level is won, a key gives the statistics, and the continue
# file names level 2.
objective() {
  view_on_treasury
  place_room treasury 0 335 285
  place_room lair 1 275 228
  # Space leaves a won level for its statistics (the script sees the rooms within a few
  # turns), and the continue file then names the next level.
  local t level=
  for t in $(seq 10); do
    sleep 2; press space; sleep 1
    level=$(od -An -tu1 -j9 -N1 "$GH_DEMO/SAVE/CONTINUE.SAV" 2>/dev/null | tr -d " ")
    [ "$level" = 2 ] && break
  done
  sleep 1; until_still 10 0 0 640 480 || true
  shot statistics 0
  check level_won_by_its_objective $([ "$level" = 2 ] && echo 0 || echo 1) "the continue file names level ${level:-none}, not 2"
}

# --- the high scores and level 2 ----------------------------------------------------------

# The statistics' OK leads to the high scores, where the level's score waits for a name:
# typed a key at a time (each held over a frame, as a person types), it is kept as typed,
# each letter once, in the table's file once Enter confirms it.
high_score_name() {
  front_end_click 320 427 || { check high_scores_open 1 "the statistics' OK did not lead on"; return; }
  sleep 1
  local key
  for key in n e w b i e e BackSpace; do press "$key" 0.25; sleep 0.3; done
  sleep 1; shot high_scores 0
  press Return; sleep 1
  local names; names=$(strings -n 3 "$GH_DEMO/DATA/HISCORES.DAT" 2>/dev/null | tr '\n' ' ')
  strings -n 3 "$GH_DEMO/DATA/HISCORES.DAT" 2>/dev/null | grep -qx newbie
  check high_score_name_typed $? "the table holds: ${names:-no file}"
}

# to_level_2: from the high scores (their OK) to the campaign map, through the main
# menu's "Continue campaign" when the OK leads there, and level 2 from its red flag; a
# shot of its start.
to_level_2() {
  front_end_click 320 427 || true
  sleep 2; until_still 20 0 0 640 480 || true
  flag_drawn 240 32 32 || front_end_click 320 104 || true
  until_still 20 0 0 640 480 || true
  px=320 py=240                            # the map centres the pointer
  snap campaign_2
  flag_drawn 240 32 32 || { check campaign_flag_2 1 "no red flag on the campaign map"; return 1; }
  set -- $flag
  click "$6" "$7"
  until_changed campaign_2 60 0 0 640 480 20000 >/dev/null || { check level_2 1 "level 2 did not start"; return 1; }
  sleep 2; until_still 30 140 40 500 270 || true
  shot level_2 0
  px=320 py=240
}

# Claimed floor beside level 2's treasury as view_on_treasury shows it.
level_2_floor="470 285"

# Level 2 as a player meets it: its objective's words in the message bar from the start
# (its text colour, counted in the bar's text row), a lair built on its claimed floor
# from the rooms tab, and a click on the mini-map's disc that takes the view elsewhere.
level_2() {
  local words; words=$("$X_LOCATE" colour 32 96 92 190 380 420 40 | sed 's/^changed //')
  check level_2_objective_on_screen $(( ${words%% *} >= 30 ? 0 : 1 )) "no objective text in the message bar (${words})"
  view_on_treasury
  place_room level_2_lair 1 $level_2_floor
  press Home 5
  view_on h
  snap before_minimap
  play_click 85 120                        # on the disc, below right of its centre (58, 98)
  move_to 320 240
  local c; c=$(until_changed before_minimap 10 140 40 500 270 5000 || true)
  shot minimap_click 0
  check minimap_click_moves_the_view $(( ${c%% *} > 0 ? 0 : 1 )) "the view stayed after a click on the mini-map"
}

# --- the in-game menu and its dialogs ----------------------------------------------------

# frame_box: the box ("X0 Y0 X1 Y1") of the largest gold frame over the view above the
# message bar, "none" when there is none at least 150 wide (a tooltip's is smaller).
frame_box() {
  local f; f=$("$X_LOCATE" frame 140 40 500 310)
  set -- $f
  [ "$2" != none ] && [ $(( $4 - $2 )) -ge 150 ] && { echo "$2 $3 $4 $5"; return; }
  echo none
}
# until_frame WIDTH SECONDS: waits until a frame WIDTH wide (within 3) stands in the same
# place on two looks (a dialog grows to its size as it opens); its box goes to $frame,
# "none" when none came. The width tells each dialog apart.
until_frame() {
  local want=$1 t was=none now
  frame=none
  for t in $(seq $(( $2 * 4 ))); do
    now=$(frame_box)
    if [ "$now" != none ] && [ "$now" = "$was" ]; then
      set -- $now
      near $(( $3 - $1 + 1 )) "$want" 3 && { frame=$now; return 0; }
    fi
    was=$now; sleep 0.25
  done
  return 1
}

# open_menu: the menu button, where it is drawn; the menu's box (its frame, 308 wide)
# goes to $menu_box ("none" when nothing opened) and the picture is kept as menu_open.
open_menu() {
  snap play
  play_click 102 48
  until_frame 308 10 || true
  menu_box=$frame
  snap menu_open
}

# back_to_play: Escape until no dialog's frame stands over the view (Escape with nothing
# open would open the menu).
back_to_play() {
  local t
  for t in 1 2 3 4; do
    [ "$(frame_box)" = none ] && return 0
    press Escape; sleep 0.5
  done
}

# The six buttons from the left, each 46 x 64 from 36 down the menu: load, save,
# graphics, sound, assistant, quit, with the width of the dialog each opens.
menu_names=(load save graphics sound assistant quit)
menu_dialog_widths=(436 436 160 280 224 264)

ingame_menu() {
  view_on_heart
  open_menu
  shot ingame_menu 0
  check ingame_menu_opens $([ "$menu_box" != none ] && echo 0 || echo 1) "the menu button opened nothing"
  [ "$menu_box" = none ] && return
  local i
  for i in 0 1 2 3 4 5; do
    if [ $i -gt 0 ]; then
      back_to_play; open_menu
      [ "$menu_box" = none ] && { check "menu_again_for_${menu_names[$i]}" 1 "the menu did not open again"; return; }
    fi
    set -- $menu_box
    play_click $(( $1 + 12 + 48 * i + 23 )) $(( $2 + 36 + 32 ))
    until_frame ${menu_dialog_widths[$i]} 10 || true
    echo "dialog ${menu_names[$i]}: $frame"
    check "menu_button_${menu_names[$i]}" $([ "$frame" != none ] && echo 0 || echo 1) "no ${menu_dialog_widths[$i]} wide dialog after a click where the ${menu_names[$i]} button is drawn ($(frame_box))"
    [ "$frame" = none ] && continue
    case $i in
      0) load_dialog $frame ;;
      2) shot dialog 0 ;;
      3) sound_dialog $frame ;;
      5) quit_dialog $frame ;;
    esac
  done
  back_to_play
}

# The damaged save from the load dialog's first slot: its text box says so, and its OK
# closes it.
load_dialog() {
  play_click $(( ($1 + $3) / 2 )) $(( $2 + 58 + 16 ))
  local box=none
  until_frame 280 10 && box=$frame
  shot load_refused_in_play 0
  check ingame_refused_save_text_box $([ "$box" != none ] && echo 0 || echo 1) "no text box after the damaged save ($(frame_box))"
  [ "$box" = none ] && return
  set -- $box
  play_click $(( ($1 + $3) / 2 )) $(( $2 + 132 + 17 ))   # its OK, where it is drawn
  local t gone=1
  for t in $(seq 20); do [ "$(frame_box)" != "$box" ] && { gone=0; break; }; sleep 0.25; done
  check text_box_ok $gone "the text box's OK did nothing where it is drawn"
}

# Both bars dragged by their knobs to near their left end (a value neither starts at):
# each bar's picture changes, and the settings file has the new volumes once the dialog
# closes. Only a press on the knob drags: the knob of a bar 190 wide stands at
# 126 x position / 256 from its left end, the position 256 x volume / 128, and takes a
# press from 22 to 44 past that.
sound_dialog() {
  local x=$1 y=$2 bar c i=0 knob
  local before; before=$(od -An -tu1 -j6 -N2 "$GH_DEMO/SAVE/SETTINGS.DAT" | tr -s ' ')
  local volumes=($before)
  for bar in 58 110; do
    snap bar_$bar
    knob=$(( 126 * (volumes[i] * 2) / 256 )); i=$(( i + 1 ))
    move_to $(( x + 66 + knob + 33 )) $(( y + bar + 16 )); sleep 0.3
    xdotool mousedown 1; sleep 0.4
    move_to $(( x + 66 + 30 )) $(( y + bar + 16 )); sleep 0.4
    xdotool mouseup 1; sleep 0.4
    c=$(changed_since bar_$bar $(( x + 66 )) $(( y + bar )) 190 32)
    check "bar_at_${bar}_moves" $(( ${c%% *} > 20 ? 0 : 1 )) "the bar did not move ($c)"
  done
  shot sound_bars 0
  press Escape
  local t after=$before
  for t in $(seq 20); do
    after=$(od -An -tu1 -j6 -N2 "$GH_DEMO/SAVE/SETTINGS.DAT" | tr -s ' ')
    [ "$after" != "$before" ] && break
    sleep 0.25
  done
  check sound_values_change $([ "$after" != "$before" ] && echo 0 || echo 1) "the volumes stayed ($before)"
}

# Cancel keeps the level; the menu again, Quit and its confirmation leave it.
quit_dialog() {
  local box="$*"
  shot quit_dialog 0
  play_click $(( $1 + 72 + 23 )) $(( $2 + 58 + 16 ))       # Cancel, where it is drawn
  local t gone=1
  for t in $(seq 20); do [ "$(frame_box)" = none ] && { gone=0; break; }; sleep 0.25; done
  check quit_cancel $gone "Cancel did nothing where it is drawn"
  open_menu
  [ "$menu_box" = none ] && { check menu_again_for_quit 1 "the menu did not open again"; return; }
  set -- $menu_box
  play_click $(( $1 + 12 + 48 * 5 + 23 )) $(( $2 + 68 ))
  until_frame 264 10 || { check quit_again 1 "the quit dialog did not open again"; return; }
  set -- $frame
  snap quit_open
  play_click $(( $1 + 138 + 23 )) $(( $2 + 58 + 16 ))     # Quit, where it is drawn
  local c; c=$(until_changed quit_open 30 0 0 640 480 100000 || true)
  check quit_leaves_the_level $(( ${c%% *} > 0 ? 0 : 1 )) "Quit did nothing where it is drawn"
}

# stage NAME: the time the tour has taken so far, to the log.
stage() { echo "stage $1 at $SECONDS s"; }

tour() {
  SECONDS=0
  front_end_start
  refused_save_in_front_end
  define_keys_screen
  to_level_1 level_1 || { echo "tour ended early"; return; }
  parchment_map
  stage rooms
  rooms                                    # first: a possession leaves the camera turned
  stage hand
  creature_in_the_hand
  drop_pick_possess
  stage menu
  ingame_menu
  stage objective
  sleep 2; until_still 40 0 0 640 480 || true   # the screen after the level
  shot after_quit 0
  to_level_1 level_1_again || { echo "tour ended early"; return; }
  objective
  stage level_2
  high_score_name
  to_level_2 || { echo "tour ended early"; return; }
  level_2
  stage end
  echo "tour ended"
}
