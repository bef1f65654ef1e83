#!/usr/bin/env bash
# The program's resident size under a virtual X server, at the main menu and in level 1
# (reached from the campaign map's first flag): it fails when level 1 is not reached,
# when an OpenGL library is loaded, or, given LIMIT_KIB, when the resident size passes
# it (sanitized builds hold several times more, so there only the figures are printed).
# It exits 77 (skipped) when no virtual X server can start or xdotool is missing.
#   resident_size.sh GH_DATAKIT PROGRAM X_CAPTURE OUT_DIR [LIMIT_KIB]
set -euo pipefail
. "$(dirname "$(realpath "$0")")/xvfb_session.sh"
xvfb_demo xvfb-run "$1" "$2" "$3" "$4"
limit=${5:-}
xvfb_play "$out/resident.log" '
  resident() {
    echo "$1: $(sed -n "s/^VmRSS:[^0-9]*\([0-9]*\) kB/\1/p" /proc/$pid/status) KiB resident"
    grep -Eo "[^/]*(libGL|libEGL|libLLVM|_dri)[^/ ]*\.so[.0-9]*$" /proc/$pid/maps | sort -u | sed "s/^/$1: loaded /"
  }
  step_wait=0.2                            # slower steps lose fewer moves on a busy machine
  to_campaign_map
  resident menu_and_map
  before=$(digest)
  click 310 222                            # the first flag
  changed_from "$before" 30 && { sleep 8; shot level 0; resident level; }
'
status=0
# The front end's screens fill the picture; the level's view leaves the unlit cave black.
lit=$(sed -n "s/^level: .*, \([0-9]*\) pixels not black/\1/p" "$out/resident.log")
if [ -z "$lit" ] || [ "$lit" -ge 307200 ]; then echo "FAIL: level 1 was not reached (shot level.png)"; status=1; fi
for stop in menu_and_map level; do
  kib=$(sed -n "s/^$stop: \([0-9]*\) KiB resident/\1/p" "$out/resident.log")
  if [ -z "$kib" ]; then echo "FAIL: no figure for $stop"; status=1; continue; fi
  if grep -q "^$stop: loaded " "$out/resident.log"; then echo "FAIL: an OpenGL library is loaded at $stop"; status=1; fi
  if [ -n "$limit" ] && [ "$kib" -gt "$limit" ]; then echo "FAIL: $kib KiB resident at $stop, over $limit"; status=1; fi
done
exit $status
