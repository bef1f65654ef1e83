#pragma once
// The creature kind values and single game rules that the room kinds at work read.
// Kind values live in CREATURE fields the text names by number only; each accessor
// notes the field. Kinds outside 0..31 read as kind 0.
#include <cstdint>
#include <cstring>

#include "core/records/creature_stats.h"
#include "core/GameStructure.h"
#include "core/game_config.h"
#include "core/game_rules.h"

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
inline int kind_flies(int kind) { return kind_values(kind).flies; }                          // field 47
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
