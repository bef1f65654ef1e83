# The person's tour (person_tour.sh), sourced inside its virtual X session after
# pointer.sh, with X_LOCATE, waits_on_pick and waits_on_gui set. Every wait is on a
# condition of the picture, with a limit; the clicks go where the picture shows the
# target.

# check NAME WAITS_ON RESULT [WHY]: RESULT 0 passes; otherwise FAIL, or WAIT when the
# check waits on a fix not yet in the tree (WAITS_ON "pick" or "gui" with its variable
# at 1; "-" waits on nothing).
check() {
  local name=$1 on=$2 result=$3 why=${4:-}
  if [ "$result" -eq 0 ]; then echo "PASS $name"; return 0; fi
  local waiting=0
  [ "$on" = pick ] && [ "$waits_on_pick" = 1 ] && waiting=1
  [ "$on" = gui ] && [ "$waits_on_gui" = 1 ] && waiting=1
  if [ $waiting = 1 ]; then echo "WAIT $name (the $on fix): $why"; else echo "FAIL $name: $why"; fi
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
# until_still SECONDS X Y W H: waits until the rectangle stands still for a second.
until_still() {
  local limit=$1 t was now
  shift
  was=$(digest "$@")
  for t in $(seq $(( limit * 2 ))); do
    sleep 0.5; now=$(digest "$@")
    [ "$now" = "$was" ] && return 0
    was=$now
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
  press "$1"; sleep 1; until_still 20 140 40 500 270 || true
}
# play_click X Y [BUTTON]: a click there, the button held over two turns.
play_click() { move_to "$1" "$2"; sleep 0.3; xdotool mousedown "${3:-1}"; sleep 0.5; xdotool mouseup "${3:-1}"; sleep 0.3; }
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
  front_end_click 320 241 || { check load_list - 1 "the load list did not open"; return; }
  fe_click 150 172
  local shown=0 gone=0
  until_menu_with_box 30 1 && shown=1
  sleep 1; shot load_refused 0
  check front_end_refused_save_message - $(( 1 - shown )) "no message on the main menu after the refused save ($menu_seen)"
  fe_click 320 104                         # on "Start campaign", under the message
  until_menu_with_box 10 0 && gone=1
  check message_goes_on_a_click - $(( 1 - gone )) "the message stayed, or the click left the main menu ($menu_seen)"
  sleep 2; corner; sleep 1                 # the pointer off the row it lit
  local still; still=$(changed_since main_menu 0 0 640 480)
  check message_click_runs_no_button - $(( ${still%% *} < 2000 ? 0 : 1 )) "the click under the message ran the button"
}

define_keys_screen() {
  front_end_click 320 334 || { check options - 1 "the options did not open"; return; }
  front_end_click 320 353 || check define_keys - 1 "Define keys did not open"
  sleep 1; shot define_keys 0
  front_end_click 320 427 || true          # back, to the options
  front_end_click 320 427 || true          # back, to the main menu
  sleep 1
}

to_level_1() {
  front_end_click 320 104 || { check campaign_map - 1 "Start campaign did not open the map"; return 1; }
  until_still 20 0 0 640 480
  px=320 py=240                            # the map centres the pointer
  snap campaign
  click 310 222                            # the first flag
  until_changed campaign 60 0 0 640 480 20000 >/dev/null || { check level_1 - 1 "the level did not start"; return 1; }
  sleep 2; until_still 30 140 40 500 270
  shot level_1 0
  px=320 py=240
}

parchment_map() {
  view_on h
  snap dungeon
  press m
  until_changed dungeon 20 0 0 640 480 20000 >/dev/null || check parchment_map_opens - 1 "M left the view as it was"
  sleep 1; shot parchment_map 0
  snap parchment
  press m
  until_changed parchment 20 0 0 640 480 20000 >/dev/null || check parchment_map_closes - 1 "M left the map on"
  sleep 1
}

# --- the hand -------------------------------------------------------------------------------

# The view on the heart, standing still, the pointer homed at the picture's corner and
# moved to (320, 240).
view_on_heart() { view_on h; }

# Two places on the heart room's floor as the view on the heart shows it, left and right
# of the heart.
floor_a="320 185" floor_b="455 185"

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
  set -- $a $b
  [ "$1" -gt 150 ] || [ "$3" -gt 150 ] && hangs=1
  [ "$2" -gt 100 ] && [ "$4" -gt 100 ] && [ $hangs = 1 ] && ok=0
  check creature_held_over_pointer pick $ok "changed pixels below the pointer and at the hand's portraits: ($a) at ($floor_a), ($b) at ($floor_b)"
}

# drop_and_find X Y: drops the held creature at (X, Y) and finds it on the floor by the
# change about that place (where its body stands, its feet there: the bubble over its
# head and the hand's portraits, which went with the drop, are further up) once the
# pointer has gone; "CX CY FEET" (its centre and lowest row) goes to $found, "none"
# when nothing came. Quick: a creature set down soon walks off to work.
drop_and_find() {
  local x=$1 y=$2
  move_to "$x" $(( y + 110 )); sleep 0.5
  snap floor_without
  move_to "$x" "$y"; sleep 0.2
  xdotool mousedown 3; sleep 0.3; xdotool mouseup 3
  move_to "$x" $(( y + 110 ))
  local c; c=$(until_changed floor_without 3 $(( x - 30 )) $(( y - 45 )) 60 65 150 || true)
  [ "${c%% *}" -gt 0 ] && { sleep 0.3; c=$(changed_since floor_without $(( x - 30 )) $(( y - 45 )) 60 65); }   # landed
  set -- $c
  found=none
  [ $# -gt 1 ] && found="$6 $7 $5"
}

drop_pick_possess() {
  set -- $floor_a
  local x=$1 y=$2 at; drop_and_find $x $y; at=$found
  set -- $at
  local ok=1
  [ "$1" != none ] && near "$1" $x 20 && near "$3" $y 20 && ok=0
  check creature_dropped_at_pointer pick $ok "the dropped imp is drawn about ($at: centre, feet), the pointer was at ($x $y)"
  [ "$1" = none ] && return
  local cx=$1 cy=$2
  # Picked up where it is drawn: the hand shows it by the pointer.
  move_to "$cx" "$cy"; xdotool mousedown 1; sleep 0.3; xdotool mouseup 1
  held_at $floor_b
  check creature_picked_where_drawn pick $(( ${held#* } > 100 ? 0 : 1 )) "a click on the imp at ($cx $cy) put nothing in the hand ($held)"
  drop_and_find $x $y; at=$found
  set -- $at
  [ "$1" = none ] && { check creature_dropped_again pick 1 "no imp on the floor"; return; }
  cx=$1 cy=$2
  # Possessed: Shift held at the release of a click on it; the side panel becomes the
  # creature's, and a right click gives the dungeon view back.
  snap before_possess
  move_to "$cx" "$cy"
  xdotool mousedown 1; sleep 0.5; xdotool keydown shift mouseup 1; sleep 0.5; xdotool keyup shift
  local panel; panel=$(until_changed before_possess 15 0 194 140 40 200 || true)
  check creature_possessed pick $(( ${panel%% *} > 0 ? 0 : 1 )) "Shift and a click on the imp at ($cx $cy) did not possess it"
  [ "${panel%% *}" -gt 0 ] || return
  sleep 3; shot first_person 0
  snap possessed
  xdotool mousedown 3; sleep 0.5; xdotool mouseup 3
  local back; back=$(until_changed possessed 20 0 194 140 40 200 || true)
  check creature_left pick $(( ${back%% *} > 0 ? 0 : 1 )) "a right click did not leave the imp"
  sleep 3
}

# --- rooms -------------------------------------------------------------------------------

# place_room NAME COLUMN X Y: the room from the rooms tab's first row, placed by a click
# on the floor at (X, Y); the floor there must change.
place_room() {
  local name=$1 column=$2 x=$3 y=$4
  play_click 42 211                        # the rooms tab
  sleep 0.5
  play_click $(( 17 + 32 * column )) 296   # the room's button
  sleep 0.5
  move_to "$x" $(( y + 100 ))
  snap "before_$name"
  play_click "$x" "$y"
  move_to "$x" $(( y + 100 )); sleep 1
  # Compared finely: away from the heart the floor is dimly lit.
  local c; c=$("$X_LOCATE" diff "$GH_WORK/before_$name.raw" $(( x - 40 )) $(( y - 30 )) 80 60 16 | sed 's/^changed //; s/ box//; s/ centre//')
  set -- $c
  local ok=1
  [ $# -gt 1 ] && [ "$1" -gt 150 ] && [ "$2" -le "$x" ] && [ "$4" -ge "$x" ] && [ "$3" -le "$y" ] && [ "$5" -ge "$y" ] && ok=0
  check "${name}_placed_on_dug_floor" pick $ok "the floor at ($x $y) did not become a $name (${c})"
  xdotool mousedown 3; sleep 0.4; xdotool mouseup 3   # the hand again
  sleep 0.5
}

# On the claimed ground that rings level 1's treasury.
rooms() {
  view_on t
  press End 5                              # zoomed out as far as it goes
  until_still 20 140 40 500 270 || true
  place_room lair 1 275 228
  shot placed_lair 0
  place_room hatchery 2 495 228
  place_room treasury 0 335 285
  press Home 5                             # zoomed in again, as the hand's stage expects
  until_still 20 140 40 500 270 || true
}

# --- the in-game menu and its dialogs ----------------------------------------------------

# dialog_box SNAP [BEHIND]: after a click, the largest change from SNAP is the dialog
# drawn; prints its box ("X0 Y0 X1 Y1"). A dialog that replaces another (the menu) is
# joined there by what went away, and over the view by what moves in it, so with BEHIND
# (the picture before either was open) the box is where the two changes overlap.
dialog_box() {
  local behind=${2:-} c; c=$(until_changed "$1" 10 140 40 500 400 3000) || { echo "none"; return 1; }
  sleep 1
  c=$(changed_since "$1" 140 40 500 400)
  set -- $c
  local x0=$2 y0=$3 x1=$4 y1=$5
  if [ -n "$behind" ]; then
    set -- $(changed_since "$behind" 140 40 500 400)
    if [ $# -gt 1 ]; then
      x0=$(( x0 > $2 ? x0 : $2 )) y0=$(( y0 > $3 ? y0 : $3 )) x1=$(( x1 < $4 ? x1 : $4 )) y1=$(( y1 < $5 ? y1 : $5 ))
    fi
  fi
  echo "$x0 $y0 $x1 $y1"
}

# open_menu: the menu button, where it is drawn; the menu's box goes to $menu_box
# ("none" when nothing opened) and the picture is kept as menu_open.
open_menu() {
  until_still 10 140 40 500 270 || true
  snap play
  play_click 102 48
  menu_box=$(dialog_box play || true)
  snap menu_open
}

# back_to_play: Escape until the middle of the view is as in the picture kept as play
# (Escape with nothing open would open the menu). A dialog covers most of it; what moves
# in the view (imps, the flicker of the lights) far less.
back_to_play() {
  local t c
  for t in 1 2 3; do
    c=$(changed_since play 170 120 300 240)
    [ "${c%% *}" -lt 8000 ] && return 0
    press Escape; sleep 1
  done
}

ingame_menu() {
  view_on_heart
  open_menu; local box=$menu_box
  shot ingame_menu 0
  set -- $box
  check ingame_menu_opens - $([ "$1" != none ] && echo 0 || echo 1) "the menu button opened nothing"
  [ "$1" = none ] && return
  # The six buttons from the left: load, save, graphics, sound, assistant, quit, each
  # 46 x 64 from 36 down the menu, each opening its dialog where it is drawn.
  local i names=(load save graphics sound assistant quit) d
  for i in 0 1 2 3 4 5; do
    [ $i -gt 0 ] && { back_to_play; view_on_heart; open_menu; box=$menu_box; set -- $box; [ "$1" = none ] && { check "menu_again_for_${names[$i]}" - 1 "the menu did not open again"; return; }; }
    play_click $(( $1 + 12 + 48 * i + 23 )) $(( $2 + 36 + 32 ))
    d=$(dialog_box menu_open play || true)
    echo "dialog ${names[$i]}: $d (from menu_open $(changed_since menu_open 140 40 500 400), from play $(changed_since play 140 40 500 400))"
    check "menu_button_${names[$i]}" gui $([ "${d%% *}" != none ] && echo 0 || echo 1) "no dialog where the ${names[$i]} button is drawn"
    [ "${d%% *}" = none ] && continue
    [ $i = 2 ] && shot dialog 0
    case $i in
      0) load_dialog $d ;;
      3) sound_dialog $d ;;
      5) quit_dialog $d ;;
      *) ;;
    esac
  done
}

# The damaged save from the load dialog's first slot: its text box says so.
load_dialog() {
  local x=$1 y=$2 x1=$3
  snap load_open
  play_click $(( (x + x1) / 2 )) $(( y + 58 + 16 ))
  local d; d=$(dialog_box load_open play || true)
  shot load_refused_in_play 0
  check ingame_refused_save_text_box gui $([ "${d%% *}" != none ] && echo 0 || echo 1) "no text box after the damaged save"
  set -- $d
  [ "$1" = none ] && return
  snap text_box
  play_click $(( ($1 + $3) / 2 )) $(( $2 + 132 + 17 ))   # its OK, where the kit shows it
  local c; c=$(until_changed text_box 10 $1 $2 $(( $3 - $1 )) $(( $4 - $2 )) 3000 || true)
  check text_box_ok gui $(( ${c%% *} > 0 ? 0 : 1 )) "the text box's OK did nothing where it is drawn"
  press Escape; sleep 1
}

# Both bars dragged from their left end to three quarters: the settings file has the
# values once the dialog closes.
sound_dialog() {
  local x=$1 y=$2 bar
  local before; before=$(od -An -tu1 -j6 -N2 "$GH_DEMO/SAVE/SETTINGS.DAT" | tr -s ' ')
  for bar in 58 110; do
    snap bar_$bar
    move_to $(( x + 70 )) $(( y + bar + 16 ))
    xdotool mousedown 1; sleep 0.3
    move_to $(( x + 66 + 140 )) $(( y + bar + 16 )); sleep 0.3
    xdotool mouseup 1; sleep 0.5
    local c; c=$(changed_since bar_$bar $(( x + 66 )) $(( y + bar )) 190 32)
    shot "sound_bar_$bar" 0
    check "bar_at_${bar}_moves" gui $(( ${c%% *} > 20 ? 0 : 1 )) "the bar did not move"
  done
  press Escape; sleep 1
  local after; after=$(od -An -tu1 -j6 -N2 "$GH_DEMO/SAVE/SETTINGS.DAT" | tr -s ' ')
  check sound_values_change gui $([ "$after" != "$before" ] && echo 0 || echo 1) "the volumes stayed ($before)"
}

# Cancel keeps the level; the menu again, Quit and its confirmation leave it.
quit_dialog() {
  local x=$1 y=$2
  snap quit_open
  play_click $(( x + 72 + 23 )) $(( y + 58 + 16 ))       # cancel, where the kit shows it
  local c; c=$(until_changed quit_open 10 $x $y $(( $3 - x )) $(( $4 - y )) 3000 || true)
  check quit_cancel gui $(( ${c%% *} > 0 ? 0 : 1 )) "Cancel did nothing where it is drawn"
  press Escape; sleep 1
  view_on_heart                            # the pointer homed again: a dialog may have moved it
  open_menu; local m=$menu_box
  set -- $m
  [ "$1" = none ] && return
  play_click $(( $1 + 12 + 48 * 5 + 23 )) $(( $2 + 68 ))
  local q; q=$(dialog_box menu_open play || true)
  set -- $q
  [ "$1" = none ] && return
  snap quit_open
  play_click $(( $1 + 138 + 23 )) $(( $2 + 58 + 16 ))  # quit, where the kit shows it
  c=$(until_changed quit_open 30 0 0 640 480 100000 || true)
  check quit_leaves_the_level gui $(( ${c%% *} > 0 ? 0 : 1 )) "Quit did nothing where it is drawn"
}

# Stages whose checks all wait on a fix are left out while they wait (CI time), with a
# WAIT line naming them.
tour() {
  front_end_start
  refused_save_in_front_end
  define_keys_screen
  to_level_1 || { echo "tour ended early"; return; }
  parchment_map
  if [ "$waits_on_pick" = 1 ]; then
    echo "WAIT stages hand and rooms (the pick fix): left out"
  else
    rooms                                  # first: a possession leaves the camera turned
    creature_in_the_hand
    drop_pick_possess
  fi
  if [ "$waits_on_gui" = 1 ]; then
    view_on_heart
    open_menu; local box=$menu_box
    shot ingame_menu 0
    check ingame_menu_opens - $([ "${box%% *}" != none ] && echo 0 || echo 1) "the menu button opened nothing"
    echo "WAIT stage menu buttons, dialogs and bars (the gui fix): left out"
  else
    ingame_menu
  fi
  echo "tour ended"
}
