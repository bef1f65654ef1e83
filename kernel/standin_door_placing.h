#pragma once
// STAND-INS for placing a door from the player state operations, until they are built:
// the placement test and the placement itself. Each notes its call and places nothing.
#include <cstdint>
#include <vector>

struct DoorPlacingCall {
  int what;  // 0 the test, 1 the placement
  int x, y, player, model, allowed;
};
std::vector<DoorPlacingCall>& door_placing_journal();

// 1 when a door of the player may stand on the slab holding cell (x, y).
int cursor_test_place_door(int player, int x, int y);
// 1 when a door was placed, else 0.
int place_door(int x, int y, int player, int model, int allowed);
