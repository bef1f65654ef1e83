#pragma once
// STAND-INS for the creature services that thing storage, thing creation and the
// game turn call, until the creature code exists. Each does the least its caller
// relies on; none of this is final. Replace each with the real operation.
#include <cstdint>

#include "creatures/creature_stats.h"
#include "kernel/thing.h"

struct Player;

// Owner creature lists and groups: only the flag bit is kept.
void remove_creature_from_owner_list(Thing& creature);
void add_creature_to_owner_list(Thing& creature);
void remove_creature_from_group(Thing& creature);

// State machine and levels.
void initialise_creature_state(Thing& creature);
void set_creature_level_stats(Thing& creature, int level);
int32_t get_creature_speed(const Thing& creature);

// Player instances and wander lists: nothing happens.
void process_player_instance(Player& player);
void refresh_wander_list(Player& player, int list);

// Effects: no effect is made (creatures/world_standins.cpp); the camera test is the
// real rule.
Thing* create_effect(const Coord3d& pos, uint16_t kind, uint16_t owner);
bool is_near_any_player_camera(const Coord3d& pos);

// Possession.
bool model6_creature_is_imprisoned(int player);

// Static per-kind values, invented until those tables exist.
struct CreatureKindStandin {
  uint16_t solid_width;
  uint16_t solid_height;
  uint16_t second_width;
  uint16_t second_height;
  uint8_t see_through;    // dead creature drawn translucent
  uint8_t possession_attack;
  int16_t shot_origin[3];
  uint16_t death_sample;
  uint16_t first_sprite;  // the 22 animation slots are first_sprite + slot
};
const CreatureKindStandin& creature_kind_standin(int kind);

// The kind's row of the creature data text; kinds out of range read row 0.
const CreatureStats& creature_stats_of(int kind);
