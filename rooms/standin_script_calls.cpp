// STAND-INS for the room and dungeon services that level scripts call; see the header.
#include "rooms/standin_script_calls.h"

#include <cstdio>
#include <cstring>

#include "kernel/GameStructure.h"
#include "kernel/STRUCTS.h"
#include "kernel/report_error.h"

void add_to_creature_pool(int kind, int32_t count, int retain_unlimited) {
  // Kinds outside 1 to 31 are ignored before count is indexed.
  if (kind < 1 || kind >= 32) return;
  int32_t pool = game.creature_pool.count[kind];
  // -1 marks an unlimited pool, so it is tested before the sum: adding 5 to it would leave 4.
  if (count == -1) pool = -1;
  else if (count == 0) pool = 0;
  else if (pool == -1) pool = retain_unlimited ? -1 : count;
  else pool = static_cast<int32_t>(static_cast<uint32_t>(pool) + static_cast<uint32_t>(count));
  game.creature_pool.count[kind] = pool;
  // Setting one kind to 0 leaves the flag alone; it is only lowered here.
  if (pool != 0) game.creature_pool.empty = 0;
}

void clear_research(int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr) return;
  d->research_count = 0;
  d->research_cleared = 1;
}

int add_research_item(int player, int32_t kind, int32_t item, int32_t cost) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr) return 0;
  if (d->research_count >= 34) {
    char text[48];
    std::snprintf(text, sizeof text, "TOO MUCH RESEARCH FOR PLAYER %d", player);
    report_error("Research", __LINE__, text);
    return 0;
  }
  // An entry takes 6 bytes: kind, item, then four bytes of cost, so entry 2 starts at byte 12. The
  // cost is copied bytewise because its place need not be aligned for an int32_t.
  uint8_t* entry = d->research_list + 6 * d->research_count;
  entry[0] = static_cast<uint8_t>(kind);
  entry[1] = static_cast<uint8_t>(item);
  std::memcpy(entry + 2, &cost, 4);
  d->research_count = static_cast<uint8_t>(d->research_count + 1);
  return 1;
}

int player_has_door_of_model(int kind, int player) {
  const ThingList* list = thing_list_get(kListDoors);
  if (list == nullptr) return 0;
  const Thing* t = thing_get(static_cast<uint32_t>(list->head));
  // The kThingSlots bound ends the walk even if the class links form a loop.
  for (int n = 0; t != nullptr && n < kThingSlots; ++n, t = thing_get(t->class_next))
    if (t->model == kind && t->owner == player) return 1;
  return 0;
}
