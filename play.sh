#!/usr/bin/env bash
# Builds the game, writes the demo data kit and starts gloomhold_xp on it.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
gh_ensure_packages
cmake --preset release >/dev/null
# Only what it runs: the program and the data kit writer (./test.sh builds the rest).
cmake --build --preset release --target gloomhold_xp gh_datakit
demo=build/demo
build/release/tools/datakit/gh_datakit "$demo"
# The game finds its data beside its own executable and in the current directory.
ln -sf "$(pwd)/build/release/programs/gloomhold_xp" "$demo/gloomhold_xp"
cd "$demo"
exec ./gloomhold_xp "$@"
