#pragma once
// Creature instances: attacks and actions that run over several turns, each a row of
// the instance table. Player instances are in creatures/player_instances.h.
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
// The instance a creature sulks by in its lair or cell.
inline constexpr int kInstanceSulk = 44;
// The instance a creature eats a chicken by.
inline constexpr int kInstanceEat = 36;

// Starts an instance aimed at a thing (index, 0 none) or a position (none); 0 does nothing.
void set_creature_instance(Thing& creature, int instance, uint16_t target, const Coord3d* pos);
void clear_creature_instance(Thing& creature);
void process_creature_instance(Thing& creature);
int creature_instance_is_available(const Thing& creature, int instance);
int creature_instance_has_reset(const Thing& creature, int instance);
// creature_instance_has_reset for the creature's own record and a valid instance number.
bool instance_reset_passed(const Thing& creature, const Person& person, int instance);
inline bool creature_is_using_instance(const Thing& creature) {
  const Person* person = person_of(creature);
  return person && person->current_instance != 0;
}

// The animation slot an instance shows while it runs.
int creature_instance_anim_slot(int instance);

// The number of creature instances (valid instances are 1 .. count - 1).
int creature_instance_count();

extern InstanceInfo instance_info[kInstanceInfoRows];
