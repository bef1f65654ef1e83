#pragma once
// Gaoler powers: the table of the 20 power kinds, who holds which, where and on what a
// power may be cast, and payment. The casts are in rooms/MAGIC_casts.h,
// rooms/MAGIC_gather.h and rooms/SIGHT.h; every cast runs inside the game turn from a
// packet or a computer player's action, drawing randoms only from the game seed.
#include <cstdint>

struct Thing;

enum PowerKind : int {
  kPowerNone = 0, kPowerHand = 1, kPowerImp = 2, kPowerObey = 3, kPowerSlap = 4, kPowerSight = 5,
  kPowerCallToArms = 6, kPowerCaveIn = 7, kPowerHeal = 8, kPowerHoldAudience = 9, kPowerLightning = 10,
  kPowerSpeed = 11, kPowerProtect = 12, kPowerConceal = 13, kPowerDisease = 14, kPowerChicken = 15,
  kPowerDestroyWalls = 16, kPowerUnused17 = 17, kPowerPossess = 18, kPowerArmageddon = 19,
};
inline constexpr int kPowerKinds = 20;
inline constexpr int kPowerMaxLevel = 8;
// The announcer's message when the gaoler cannot pay for a power.
inline constexpr int kCannotPayMessage = 87;

struct PowerInfo {
  int32_t panel_action;
  int32_t work_state;
  uint8_t shows_timer;
  uint16_t panel_sprites[2];
  uint16_t texts[3];
  uint16_t pointer_sprite;
  uint8_t pointer_test;  // 0 none, 1 any, 2 call to arms, 3 sight
  uint8_t targets_thing;
  uint8_t targets_others;
};
extern const PowerInfo power_info[kPowerKinds];

// The kind's MAGIC values: cost by level, period (at least 1) and strength by level.
int32_t power_level_cost(int kind, int level);
int32_t power_period_turns(int kind);
int32_t power_strength(int kind, int level);

// The work state that choosing the power sets (0 none), and whether a work state
// belongs to a power.
int power_work_state(int power);
int work_state_is_power(int work_state);
// 1 when the player holds a copy of the power.
int player_has_power(int player, int kind);
// What the panel shows of a power: its first price (for imps, rising with the imps
// beyond the allowance), whether it is in effect (sight, call to arms, obey, hold
// audience), and whether the work state casts a power that may act on the thing.
int32_t power_first_price(int player, int kind);
int power_in_effect(int player, int kind);
int power_work_state_targets_thing(int player, int work_state, const Thing& thing);

void player_add_spell(int kind, int player);
void player_remove_spell(int kind, int player);
int can_cast_power_at(int player, int kind, int x, int y, int forced);
int can_cast_on_thing(const Thing& thing, int player);
int can_cast_on_creature(int player, const Thing& creature, int kind);
int pay_for_power(int player, int kind, int level);

// Marks the player's creatures on the 3 × 3 map cells around the cell for 20 turns.
inline constexpr uint8_t kCreatureMarkerTurns = 20;
