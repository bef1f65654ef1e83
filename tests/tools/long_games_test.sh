#!/usr/bin/env bash
# tools/long_games.sh on one short game of kit level 1 (100 turns, a save every 50), with
# the real runner and with runners that fail it in one way each: a save that is not
# written, a save that does not load, a loaded game whose checksum byte differs. Each of
# these must fail the game; a loaded game whose things checksum alone differs (as the
# jitter of effect elements makes it, drawn from display randoms a save does not keep)
# must not. A runner that cannot write a save it was asked for must end with a failure.
#
#   long_games_test.sh LONG_GAMES_SH GH_RUNNER
set -u
tool=$1
runner=$2
work=$(mktemp -d "/tmp/long_games_test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$runner" --data "$work/kit" --write-kit --turns 0 >/dev/null || { echo "no kit"; exit 1; }
"$runner" --data "$work/kit" --level 1 --turns 20 --save-every 10 "$work/no/such/folder/save" >/dev/null 2>"$work/err"
status=$?
[ "$status" = 4 ] || fail "a runner that could not write its saves ended with $status, not 4"
grep -q "cannot write" "$work/err" || fail "the runner did not say which save it could not write"

# The runner the tool plays through: the real one, or one that does as $WRAP says.
cat >"$work/wrapped_runner" <<'EOF'
#!/usr/bin/env bash
load=""
prefix=""
args=("$@")
for ((i = 0; i < $#; ++i)); do
  [ "${args[$i]}" = --load ] && load=${args[$((i + 1))]}
  [ "${args[$i]}" = --save-every ] && prefix=${args[$((i + 2))]}
done
case "$WRAP/${load##*/}" in
  unwritten/) "$REAL_RUNNER" "$@"; status=$?; rm -f "${prefix}50.sav"; exit $status ;;
  refused/save100.sav) echo "the saved game was refused" >&2; exit 1 ;;
  things/save*) "$REAL_RUNNER" "$@" | awk '/^[0-9]+ / { $3 = $3 + 1 } 1'; exit "${PIPESTATUS[0]}" ;;
  checksum/save100.sav) "$REAL_RUNNER" "$@" | awk '/^[0-9]+ / && $1 == 120 { $2 = ($2 + 1) % 256 } 1'; exit "${PIPESTATUS[0]}" ;;
  *) exec "$REAL_RUNNER" "$@" ;;
esac
EOF
chmod +x "$work/wrapped_runner"

# WRAP EXPECTED: the game's line must say EXPECTED (a pattern).
while read -r wrap expected; do
  line=$(WRAP=$wrap REAL_RUNNER=$runner GH_RUNNER="$work/wrapped_runner" GH_RUNNER_BASE="$work/none" \
         bash "$tool" 100 1 '^level1$' 50 | grep '^level1:')
  echo "$wrap: $line"
  echo "$line" | grep -qE "$expected" || fail "with the $wrap runner the tool said \"$line\", not /$expected/"
done <<'CASES'
real ok [0-9]+ turns, lists whole, saves 2/2 load
things ok [0-9]+ turns, lists whole, saves 2/2 load
unwritten FAIL .*save 50: missing
refused FAIL .*saves 1/2 alike: save 100: exit 1
checksum FAIL .*saves 1/2 alike: save 100: exit 0 [<>] 120
CASES
[ $failures = 0 ] || exit 1
echo "long_games_test: the tool fails every save that is missing, refused or played otherwise"
