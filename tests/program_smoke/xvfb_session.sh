# The opening, and the closing check, shared by the scripts that play the program under a virtual X server;
# sourced (never run) by them after `set -euo pipefail`.
#
#   xvfb_demo TOOL DATAKIT PROGRAM [X_CAPTURE OUT_DIR]
#     Exits 77 (skipped) when TOOL (xvfb-run or Xvfb) is missing, or for xvfb-run when
#     xdotool is missing or no virtual X server can start. Writes the data kit's demo
#     into $demo, in a work directory ($work) removed at exit, with the program linked in
#     as the game; empties OUT_DIR of earlier shots and sets $out to it. The leak check is off (the X and
#     D-Bus client libraries keep a few allocations to the end of the process; the
#     program's own leaks are checked by the tests under the dummy drivers).
#   xvfb_play LOG BODY
#     Runs the program in $demo on a 640 x 480 virtual X server and the bash text BODY
#     beside it with the pointer helpers (pointer.sh) sourced and the program's process
#     id in $pid; then ends the program as a user would and logs its exit status. All
#     output goes to the terminal and to LOG. BODY sees GH_CAPTURE (X_CAPTURE), GH_OUT,
#     GH_DEMO and GH_WORK. The program gets the switches in $xvfb_switches too, when set.
#   xvfb_launch
#     Starts the program in the background in the current directory ($! is its id), with
#     the switches in GH_SWITCHES added.
#   level_1_won LOG
#     After a play of level 1 that ends on the statistics screen (shot "statistics" in
#     LOG): fails, saying why, when that shot shows too little or the continue file does
#     not name level 2.

# xvfb-run -a takes the first free server number from where it starts looking, so two
# scripts started together could both take one: each starts from a number of its own.
xvfb_server_args=(-a -n $(( 100 + $$ % 800 )) -s "-screen 0 640x480x24")

xvfb_launch() { SDL_AUDIODRIVER=dummy ./gloomhold_xp -nointro -nosound ${GH_SWITCHES:-} & }

xvfb_demo() {
  local tool=$1
  if [ "$tool" = xvfb-run ]; then
    command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "no xvfb-run or xdotool: skipped"; exit 77; }
    xvfb-run "${xvfb_server_args[@]}" true >/dev/null 2>&1 || { echo "no virtual X server: skipped"; exit 77; }
  else
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  demo=$work/demo
  "$(realpath "$2")" "$demo" >/dev/null
  ln -s "$(realpath "$3")" "$demo/gloomhold_xp"
  out= capture=
  if [ $# -ge 5 ]; then
    capture=$(realpath "$4") out=$(realpath -m "$5")
    mkdir -p "$out"
    rm -f "$out"/*.png "$out"/asan.*
  fi
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

xvfb_pointer_helpers=$(dirname "$(realpath "${BASH_SOURCE[0]}")")/pointer.sh

xvfb_play() {
  local log=$1 body=$2
  GH_CAPTURE="$capture" GH_OUT="$out" GH_DEMO="$demo" GH_WORK="$work" GH_POINTER="$xvfb_pointer_helpers" \
    GH_SWITCHES="${xvfb_switches:-}" xvfb-run "${xvfb_server_args[@]}" bash -c "
  set -u
  cd \"\$GH_DEMO\"
  $(declare -f xvfb_launch)
  xvfb_launch
  pid=\$!
  . \"\$GH_POINTER\"
  $body
  kill -TERM \$pid
  wait \$pid
  echo \"program exit status \$?\"
" | tee "$log"
}

level_1_won() {
  local status=0 lit level
  lit=$(sed -n "s/^statistics: .*, \([0-9]*\) pixels not black/\1/p" "$1")
  if [ -z "$lit" ] || [ "$lit" -lt 20000 ]; then echo "FAIL: the statistics show too little (${lit:-no shot})"; status=1; fi
  level=$(od -An -tu1 -j9 -N1 "$demo/SAVE/CONTINUE.SAV" 2>/dev/null | tr -d " ")
  [ "$level" = 2 ] || { echo "FAIL: the level was not won (the continue file names level ${level:-none}, not 2)"; status=1; }
  return $status
}
