// STAND-INS until groups are built: leaving a group only clears the leader word.
#include "creatures/groups.h"

#include "kernel/STRUCTS.h"

int add_creature_to_group(Thing&, Thing&) { return 0; }
int add_creature_to_group_as_leader(Thing&, Thing&) { return 0; }
int remove_creature_from_group(Thing& creature) {
  // Only this creature's record is written; other members of its group are not visited. The result
  // is 1 even when there is no record.
  if (Person* person = person_of(creature)) person->group_leader = 0;
  return 1;
}
int regroup_creature(Thing&) { return 0; }
Thing* get_group_leader(const Thing&) { return nullptr; }
int get_group_max_level(const Thing&) { return 0; }
int creature_is_group_leader(const Thing&) { return 0; }
// A creature counts itself, which fits get_group_leader finding no leader: a group of one.
int count_group_members(const Thing&) { return 1; }
void update_group_formation(Thing&) {}
int disband_group(Thing&) { return 1; }
int group_leave_dungeon(Thing&) { return 0; }
