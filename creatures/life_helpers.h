#pragma once
// The small steps that the creature-life states share: the turn and stamp tests, and a
// walk or a random step with the state to take on arrival.
#include <cstdint>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "world/MOVE.h"

namespace creature_life {

inline uint32_t turn() { return game.game_turn; }
inline bool turns_since_above(uint32_t stamp, uint32_t n) { return turn() - stamp > n; }

inline bool random_step(Thing& c, int pending) {
  if (!setup_random_adjacent_move(c)) return false;
  c.pending_state = uint8_t(pending);
  return true;
}

inline bool walk_to(Thing& c, const Coord3d& pos, int pending) {
  if (!setup_person_move_to_coord(c, pos, 0)) return false;
  c.pending_state = uint8_t(pending);
  return true;
}

}  // namespace creature_life
