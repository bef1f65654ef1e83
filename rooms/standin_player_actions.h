#pragma once
// STAND-INS for the services of rooms, dungeons and powers that the player actions
// call, until that code exists. Each does the least its caller relies on and
// notes the call, so tests can see which operation an action reached.
#include <cstdint>
#include <string>
#include <vector>

struct StandinActionCall {
  std::string what;
  int32_t a, b, c, d;
};
// Calls noted by every player-action stand-in of every folder, in order.
std::vector<StandinActionCall>& standin_action_calls();
void note_standin_action(const char* what, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0);

void toggle_obey(int player);
void cast_armageddon(int player);
void close_sight(int player);
void cast_hold_audience(int player);
void special_resurrect(uint16_t box, int player, int kind, int level);
void special_transfer(uint16_t box, uint16_t creature, int player);
// The room's centre map cell; 0 when the room has none.
int room_centre_cell(int room, int* x, int* y);
// The work state that choosing the power sets (0 none) and whether a work state is
// that of a power.
int power_work_state(int power);
int work_state_is_power(int work_state);
// The dungeon's sight-of-evil object (0 none).
uint16_t dungeon_sight_object(int player);
