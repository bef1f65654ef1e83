#pragma once
// The single game rules of the creature data text, each read at the place the text's
// reader stores it (expansion-build offsets, moved for the base build by gs_offset).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/GameStructure.h"
#include "core/game_config.h"

namespace game_rules {

inline int32_t read_at(std::size_t xp_offset, int bytes, bool is_signed) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&game) + gs_offset(xp_offset);
  uint32_t v = 0;
  std::memcpy(&v, p, std::size_t(bytes));
  if (bytes == 1) return is_signed ? int8_t(v) : int32_t(uint8_t(v));
  if (bytes == 2) return is_signed ? int16_t(v) : int32_t(uint16_t(v));
  return int32_t(v);
}

inline int32_t gold_per_gold_slab() { return read_at(1370449, 2, true); }         // GAME row 0
inline int32_t kill_value() { return read_at(1370467, 2, true); }                 // GAME row 9
inline int32_t slap_shot_damage() { return read_at(1382169, 4, true); }          // GAME row 28
inline int32_t armageddon_pick_up_delay() { return read_at(1382397, 4, true); }  // GAME row 33
inline int32_t dig_own_slab_damage() { return read_at(1371045, 4, true); }       // GAME row 48
inline int32_t dig_other_slab_damage() { return read_at(1371049, 4, true); }     // GAME row 49
inline int32_t health_per_meal() { return read_at(1371059, 2, true); }            // HEALTH row 2
inline int32_t hunger_health_loss() { return read_at(1371055, 2, false); }      // HEALTH row 0
inline int32_t hunger_health_interval() { return read_at(1371057, 2, false); }  // HEALTH row 1
inline int32_t sleep_heal_interval() { return read_at(1370712, 1, false); }      // GAME row 4
inline int32_t hero_gate_stay() { return read_at(1377112, 4, true); }          // GAME row 62
// BLOCK row 1, the health a gold slab starts with: a slab dug whole pays GAME row 0.
inline int32_t gold_slab_health() { return read_at(1370397 + 2 * 1, 2, true); }
// MAGIC row 4 (the slap), value 10: the turns a slap hastens a creature.
inline int32_t slap_haste_turns() { return power_config_value(game.game_config, 4, 10); }

// Cave-in: turns between the blows of a power hazard (row 13) and their damage (row 14).
inline int32_t cave_in_interval() { return read_at(1377153, 4, true); }
inline int32_t cave_in_damage() { return read_at(1377157, 4, true); }
// Heart regeneration: every n turns (row 60) by an amount (row 61, may be negative).
inline int32_t heart_regeneration_period() { return read_at(1377116, 4, true); }
inline int32_t heart_regeneration() { return read_at(1377120, 4, true); }
// Disease: the chance out of 100 to spread (row 63), the turns between its blows (row
// 64) and the percentage of the maximum health each blow takes (row 65).
inline int32_t disease_chance() { return read_at(1377128, 1, false); }
inline int32_t disease_period() { return read_at(1377129, 1, false); }
inline int32_t disease_percent() { return read_at(1377130, 1, false); }
// Turns a corpse lies before it rots away (row 72).
inline int32_t corpse_life() { return read_at(1370469, 2, false); }

// The rules the room kinds at work read.
inline int32_t chicken_life() { return read_at(1370465, 2, false); }           // GAME 8
inline int32_t ghost_chance() { return read_at(1371066, 1, false); }           // GAME 21
inline int32_t food_growth_period() { return read_at(1370717, 2, false); }     // GAME 45
inline int32_t skeleton_chance() { return read_at(1371061, 1, false); }        // GAME 50
inline int32_t training_fee_interval() { return read_at(1377195, 4, true); }   // GAME 53
inline int32_t scavenge_fee_interval() { return read_at(1377199, 4, true); }   // GAME 69
inline int32_t prayer_protection() { return read_at(1377203, 4, true); }       // GAME 70
inline int32_t corpses_per_vampire() { return read_at(1377208, 1, false); }    // GAME 71
inline int32_t graveyard_decay_time() { return read_at(1370471, 2, false); }   // GAME 73
inline int32_t torture_damage() { return read_at(1371062, 2, false); }         // HEALTH 5
inline int32_t torture_damage_interval() { return read_at(1371064, 2, false); }  // HEALTH 6

}  // namespace game_rules
