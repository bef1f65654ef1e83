#pragma once
// The creature kind values and single game rules that the room kinds at work read.
// Kind values live in CREATURE fields the text names by number only; each accessor
// notes the field. Kinds outside 0..31 read as kind 0.
#include <cstdint>
#include <cstring>

#include "core/records/creature_stats.h"
#include "core/GameStructure.h"
#include "core/game_config.h"

inline const CreatureStats& kind_values(int kind) { return game.creature_stats[kind >= 0 && kind < 32 ? kind : 0]; }

inline int kind_hated_kind(int kind) { return kind_values(kind).field104; }                  // field 104
inline int kind_sulk_anger(int kind) { return int16_t(kind_values(kind).field92); }          // field 92
inline int kind_training_fee(int kind) { return kind_values(kind).field25; }                 // field 25
inline int kind_training_value(int kind) { return kind_values(kind).field29; }               // field 29
inline int kind_trains_beyond_9(int kind) { return kind_values(kind).field109 != 0; }        // field 109
inline int kind_sparring_chance(int kind) { return kind_values(kind).field103; }             // field 103
inline int kind_time_to_break(int kind) { return kind_values(kind).field88; }                // field 88
inline int kind_torture_anger(int kind) { return int16_t(kind_values(kind).field89); }       // field 89
inline int kind_bleeds(int kind) { return kind_values(kind).bleeds; }                       // field 26
inline int kind_footsteps(int kind) { return kind_values(kind).field72; }                    // field 72
inline int kind_skeleton(int kind) { return kind_values(kind).field73; }                     // field 73
inline int kind_hunger_value(int kind) { return kind_values(kind).hunger_rate; }             // field 15
inline int kind_temple_anger(int kind) { return kind_values(kind).temple_value; }            // field 94
inline int kind_scavenge_fee(int kind) { return kind_values(kind).field27; }                 // field 27
inline int kind_scavenge_value(int kind) { return kind_values(kind).field30; }               // field 30
inline int kind_scavenge_skill(int kind) { return kind_values(kind).may_scavenge; }          // field 22
inline int kind_scavenge_counts_miss(int kind) { return kind_values(kind).field49; }         // field 49
inline int kind_departure_anger(int kind) { return int16_t(kind_values(kind).field93); }     // field 93
inline int kind_lair_size(int kind) { return kind_values(kind).lair_size; }                  // field 18
inline int kind_hunger_anger(int kind) { return kind_values(kind).anger_hungry; }            // field 86
inline int kind_disturb_interval(int kind) { return kind_values(kind).field23; }            // field 23
// +196, which no field of the text fills.
inline int kind_disturb_anger(int kind) {
  int16_t v;
  std::memcpy(&v, kind_values(kind).unread_196, sizeof v);
  return v;
}

namespace room_rules {
inline int32_t at(std::size_t xp_offset, int bytes, bool is_signed) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&game) + gs_offset(xp_offset);
  uint32_t v = 0;
  std::memcpy(&v, p, std::size_t(bytes));
  if (bytes == 1) return is_signed ? int8_t(v) : int32_t(uint8_t(v));
  if (bytes == 2) return is_signed ? int16_t(v) : int32_t(uint16_t(v));
  return int32_t(v);
}
inline int32_t chicken_life() { return at(1370465, 2, false); }           // GAME 8
inline int32_t ghost_chance() { return at(1371066, 1, false); }           // GAME 21
inline int32_t food_growth_period() { return at(1370717, 2, false); }     // GAME 45
inline int32_t skeleton_chance() { return at(1371061, 1, false); }        // GAME 50
inline int32_t training_fee_interval() { return at(1377195, 4, true); }   // GAME 53
inline int32_t scavenge_fee_interval() { return at(1377199, 4, true); }   // GAME 69
inline int32_t prayer_protection() { return at(1377203, 4, true); }       // GAME 70
inline int32_t corpses_per_vampire() { return at(1377208, 1, false); }    // GAME 71
inline int32_t graveyard_decay_time() { return at(1370471, 2, false); }   // GAME 73
inline int32_t torture_damage() { return at(1371062, 2, false); }         // HEALTH 5
inline int32_t torture_damage_interval() { return at(1371064, 2, false); }  // HEALTH 6
}  // namespace room_rules
