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

