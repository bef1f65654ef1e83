#include "rooms/standin_creature_life.h"

#include "creatures/creature_kinds.h"
#include "creatures/creature_stats.h"
#include "creatures/person.h"
#include "kernel/STRUCTS.h"
#include "rooms/ROOM.h"

Room* lair_choose_room(Thing&) { return nullptr; }
int lair_place_totem(Thing&, Room&) { return 0; }
int creature_in_own_lair(const Thing&) { return 0; }

int creature_is_hungry(const Thing& creature) {
  const Person* p = person_of(creature);
  const int32_t rate = creature_stats_of(creature.model).hunger_rate;
  return p != nullptr && rate != 0 && p->hunger_counter > rate;
}

int creature_kind_lacks_room_job(const Thing& creature, const Room& room) {
  return (creature_stats_of(creature.model).refused_jobs & room_kind_job_flag(room.kind)) == 0;
}

int dungeon_can_pay_training(const Thing&) { return 0; }
