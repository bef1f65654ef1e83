/*
 * Tests the kind's refused_jobs against the room kind's job flag; no common bit gives 1.
 */
#include "rooms/standin_creature_life.h"

#include "creatures/creature_kinds.h"
#include "creatures/creature_stats.h"
#include "rooms/ROOM.h"

int creature_kind_lacks_room_job(const Thing& creature, const Room& room) {
  return (creature_stats_of(creature.model).refused_jobs & room_kind_job_flag(room.kind)) == 0;
}
