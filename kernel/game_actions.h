#pragma once
// Game actions: what a computer player does to the world, numbered like a human's
// packets but with the target given directly (no pointer, hand object or highlight).
// Parameters are range-checked the way a packet's are; a refusal changes nothing.
#include <cstdint>

enum GameAction : uint16_t {
  GA_NONE = 1,
  GA_PICK_UP = 2,
  GA_DROP = 3,
  GA_CREATE_IMP = 4,
  GA_SLAP_AT = 5,
  GA_SIGHT = 6,
  GA_TOGGLE_OBEY = 7,
  GA_HEAL = 8,
  GA_CALL_TO_ARMS = 9,
  GA_CAVE_IN = 10,
  GA_CALL_TO_ARMS_OFF = 11,
  GA_HOLD_AUDIENCE_OFF = 12,
  GA_TAG_SLAB = 13,
  GA_TAG_SLAB2 = 14,
  GA_BUILD_ROOM = 15,
  GA_BUILD_ROOM2 = 16,
  GA_SET_TENDENCIES = 17,
  GA_PLACE_TRAP = 18,
  GA_PLACE_DOOR = 19,
  GA_LIGHTNING = 20,
  GA_SPEED = 21,
  GA_PROTECT = 22,
  GA_CONCEAL = 23,
  GA_HOLD_AUDIENCE = 24,
  GA_DISEASE = 25,
  GA_CHICKEN = 26,
  GA_SLAP_THING = 28,
};

// 1 carried out (or attempted), 0 refused or power not available, -1 a failed hand
// pick-up or drop. `level` is 0..8; `param` a thing, a trap or door model or the
// tendency word, by action.
int16_t execute_game_action(int player, uint16_t action, uint16_t level, uint16_t x, uint16_t y,
                            uint16_t param, uint16_t room_kind);

// The gold one slab of a room kind costs (value 1 of its ROOM row).
int32_t room_slab_cost(int kind);
