#pragma once
// The GAME rules of the creature data text that the thing updates read, at the places
// the creature data reader stores them (expansion-build offsets, moved for the base
// build by gs_offset). Unsigned rules read as stored; the 8-bit rules are bytes.
#include <cstdint>
#include <cstring>

#include "core/GameStructure.h"

namespace game_rules_detail {
inline const uint8_t* at(uint32_t xp_offset) { return reinterpret_cast<const uint8_t*>(&game) + gs_offset(xp_offset); }
inline int32_t s32(uint32_t xp_offset) {
  int32_t v;
  std::memcpy(&v, at(xp_offset), 4);
  return v;
}
inline uint32_t u16(uint32_t xp_offset) { return uint32_t(at(xp_offset)[0]) | (uint32_t(at(xp_offset)[1]) << 8); }
}  // namespace game_rules_detail

// Cave-in: turns between the blows of a power hazard (row 13) and their damage (row 14).
inline int32_t rule_cave_in_interval() { return game_rules_detail::s32(1377153); }
inline int32_t rule_cave_in_damage() { return game_rules_detail::s32(1377157); }
// Heart regeneration: every n turns (row 60) by an amount (row 61, may be negative).
inline int32_t rule_heart_regeneration_period() { return game_rules_detail::s32(1377116); }
inline int32_t rule_heart_regeneration() { return game_rules_detail::s32(1377120); }
// Disease: the chance out of 100 to spread (row 63), the turns between its blows (row
// 64) and the percentage of the maximum health each blow takes (row 65).
inline int32_t rule_disease_chance() { return *game_rules_detail::at(1377128); }
inline int32_t rule_disease_period() { return *game_rules_detail::at(1377129); }
inline int32_t rule_disease_percent() { return *game_rules_detail::at(1377130); }
// Turns a corpse lies before it rots away (row 72).
inline int32_t rule_corpse_life() { return int32_t(game_rules_detail::u16(1370469)); }
