#pragma once
// Creature instances (attacks and actions that run over several turns, each a row of
// the instance table) and player instances (the hand, the zoom, entering and leaving a
// creature; each a row of the player-instance table).
#include <cstdint>

#include "creatures/instance_info.h"
#include "core/records/person.h"
#include "core/STRUCTS.h"
#include "core/thing.h"

struct Sprite;

struct Player;

// Instances the movement code starts.
inline constexpr int kInstanceLongMove = 14;
inline constexpr int kInstanceTunnelDig = 33;

// Starts an instance aimed at a thing (index, 0 none) or a position (none); 0 does nothing.
void set_creature_instance(Thing& creature, int instance, uint16_t target, const Coord3d* pos);
void clear_creature_instance(Thing& creature);
void process_creature_instance(Thing& creature);
int creature_instance_is_available(const Thing& creature, int instance);
int creature_instance_has_reset(const Thing& creature, int instance);
inline bool creature_is_using_instance(const Thing& creature) {
  const Person* person = person_of(creature);
  return person && person->current_instance != 0;
}

int set_player_instance(Player& player, int instance, int force);
void process_player_instance(Player& player);

// The attack swipes of the creature's kind (set 1..6; 0 none). The loaded set is this
// machine's own: 255 when none is loaded.
void load_swipe_graphics(Thing& creature);
void load_swipe_graphics_set(int set);
void free_swipe_graphics();
int swipe_graphics_set();
// The sprite table of file 0..4 of the loaded set, or none.
const uint8_t* swipe_sprite_table(int file);
// Sprite n of swipe file `file` (0..4) of the loaded set, or none.
const Sprite* swipe_sprite(int file, int n);

// The animation slot an instance shows while it runs.
int creature_instance_anim_slot(int instance);

// The number of creature instances (valid instances are 1 .. count - 1).
int creature_instance_count();
