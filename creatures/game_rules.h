#pragma once
// The single game rules of the creature data text that creatures read, each at the
// place the text's reader stores it (expansion-build offsets, moved for the base build).
#include <cstdint>
#include <cstring>

#include "core/GameStructure.h"
#include "core/game_config.h"

namespace game_rules {

inline int32_t read_at(std::size_t xp_offset, int bytes) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&game) + gs_offset(xp_offset);
  if (bytes == 4) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  if (bytes == 1) return p[0];
  return static_cast<int16_t>(p[0] | (p[1] << 8));
}
inline int32_t read_u16_at(std::size_t xp_offset) { return read_at(xp_offset, 2) & 0xFFFF; }

inline int32_t gold_per_gold_slab() { return read_at(1370449, 2); }         // GAME row 0
inline int32_t kill_value() { return read_at(1370467, 2); }                 // GAME row 9
inline int32_t slap_shot_damage() { return read_at(1382169, 4); }          // GAME row 28
inline int32_t armageddon_pick_up_delay() { return read_at(1382397, 4); }  // GAME row 33
inline int32_t dig_own_slab_damage() { return read_at(1371045, 4); }       // GAME row 48
inline int32_t dig_other_slab_damage() { return read_at(1371049, 4); }     // GAME row 49
inline int32_t health_per_meal() { return read_at(1371059, 2); }            // HEALTH row 2
inline int32_t hunger_health_loss() { return read_u16_at(1371055); }      // HEALTH row 0
inline int32_t hunger_health_interval() { return read_u16_at(1371057); }  // HEALTH row 1
inline int32_t sleep_heal_interval() { return read_at(1370712, 1); }      // GAME row 4
inline int32_t hero_gate_stay() { return read_at(1377112, 4); }          // GAME row 62
// BLOCK row 1, the health a gold slab starts with: a slab dug whole pays GAME row 0.
inline int32_t gold_slab_health() { return read_at(1370397 + 2 * 1, 2); }
// MAGIC row 4 (the slap), value 10: the turns a slap hastens a creature.
inline int32_t slap_haste_turns() { return power_config_value(game.game_config, 4, 10); }

}  // namespace game_rules
