// STAND-INS for the research questions (see the header).
#include "rooms/standin_research_check.h"

#include "creatures/creature_kinds.h"
#include "creatures/creature_stats.h"
#include "kernel/STRUCTS.h"

// The value belongs to the kind, so creatures of one model share it.
int creature_research_skill(const Thing& creature) {
  return creature_stats_of(creature.model).field76;
}

// A negative current_research means no item; an owner without a dungeon also gives 0.
int creature_can_research(const Thing& creature) {
  const Dungeon* dungeon = dungeon_get(creature.owner);
  return dungeon && dungeon->current_research >= 0 && creature_research_skill(creature) > 0;
}
