// STAND-INS for placing doors; see the header.
#include "kernel/standin_door_placing.h"

#include "kernel/standin_journal.h"

// Tests and placements share one journal in call order, and both operations return 0, so callers
// take each door as refused and no door is built.
std::vector<DoorPlacingCall>& door_placing_journal() {
  static std::vector<DoorPlacingCall> journal;
  return journal;
}

int cursor_test_place_door(int player, int x, int y) {
  note_standin_call(door_placing_journal(), DoorPlacingCall{0, x, y, player, 0, 0});
  return 0;
}

int place_door(int x, int y, int player, int model, int allowed) {
  note_standin_call(door_placing_journal(), DoorPlacingCall{1, x, y, player, model, allowed});
  return 0;
}
