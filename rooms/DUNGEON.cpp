#include "rooms/DUNGEON.h"

#include "creatures/standin_dungeon_creatures.h"
#include "kernel/STRUCTS.h"

int dungeon_can_afford_creature(int player, int kind) {
  const Dungeon* d = dungeon_get(player);
  return d != nullptr && d->total_gold > creature_scavenging_fee(kind) ? 1 : 0;
}

int dungeon_can_pay_scavenging(const Thing& creature) {
  return dungeon_can_afford_creature(creature.owner, creature.model);
}
