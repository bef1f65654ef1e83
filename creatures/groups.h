#pragma once
// Creature groups: a chain of one owner's creatures led by its first member, with the
// formation places the leader lays out behind itself.
#include "core/thing.h"

int add_creature_to_group(Thing& creature, Thing& other);
int add_creature_to_group_as_leader(Thing& creature, Thing& other);
int remove_creature_from_group(Thing& creature);
int regroup_creature(Thing& creature);
Thing* get_group_leader(const Thing& creature);
int get_group_max_level(const Thing& creature);
int creature_is_group_leader(const Thing& creature);
int count_group_members(const Thing& creature);
void update_group_formation(Thing& leader);
int disband_group(Thing& creature);
int group_leave_dungeon(Thing& creature);
