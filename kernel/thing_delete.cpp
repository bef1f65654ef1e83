/*
 * Undoes what the world holds about a thing, then returns its slot. Deletion is the single path:
 * alloc_thing_recycling runs it on the head of the effect element list until the pool has room,
 * and free_all_structures runs it on each used slot with links kept, before resetting slots and
 * lights in bulk.
 */
#include "kernel/thing_delete.h"

#include <cstring>

#include "core/STRUCTS.h"
#include "core/report_error.h"
#include "creatures/creature_states.h"
#include "creatures/groups.h"
#include "render/LIGHT.h"
#include "rooms/lairs.h"
#include "sound/SOUND3D.h"
#include "world/MAPWHO.h"

namespace {

constexpr const char* kModule = "STRUCTS";

// The control record's own links: its lair and its group; then the record is cleared.
void release_person(Thing& thing, Person& person, ThingLinks links) {
  // Lair and group are found through the record's own fields, so both calls come before the
  // memset.
  if (links == ThingLinks::unlink) {
    if (person.lair_room != 0) lair_remove_creature(thing, room_get(person.lair_room));
    if (group_leader_index(person) != 0) remove_creature_from_group(thing);
  }
  std::memset(&person, 0, sizeof(Person));
}

}  // namespace

void delete_thing(Thing& thing, ThingLinks links) {
  if (!thing_can_be_freed(thing)) {
    free_thing(thing);  // reports the attempt and leaves the thing alone
    return;
  }
  Person* person = person_of(thing);
  if (thing.flags & kThingInOwnerList) remove_creature_from_owner_list(thing);
  if (links == ThingLinks::unlink && thing.light != 0) {
    light_delete(thing.light);
    thing.light = 0;
  }
  if (person != nullptr) release_person(thing, *person, links);
  if (thing.sound_emitter != 0) {
    sound_emitter_delete(thing.sound_emitter);
    thing.sound_emitter = 0;
  }
  // A negative list means the class keeps none.
  const int list = thing_class_list(thing.thing_class);
  if (list >= 0) remove_thing_from_class_list(thing, list);
  remove_thing_from_mapwho(thing);
  free_thing(thing);
}

Thing* alloc_thing_recycling() {
  FreeThings& free = game.free_things;
  while (free.used >= kMaxThingsInUse) {
    Thing* victim = thing_get(static_cast<uint32_t>(game.thing_lists[kListEffectElements].head));
    if (victim == nullptr) {
      report_error(kModule, __LINE__, "Cannot even free up effect thing!");
      return nullptr;
    }
    // delete_thing leaves a thing it cannot free in place; the unchanged count then ends the loop,
    // which would otherwise pick the same head for ever.
    const uint16_t used_before = free.used;
    delete_thing(*victim);
    if (free.used == used_before) return nullptr;  // the head was not a thing in use
  }
  return alloc_thing();
}

void free_all_structures() {
  for (uint32_t i = 1; i < kThingSlots; ++i) {
    if (game.things[i].flags & kThingInUse) delete_thing(game.things[i], ThingLinks::keep);
  }
  free_all_slots();
  light_reset_all();
}
