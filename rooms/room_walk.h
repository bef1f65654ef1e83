#pragma once
// Bounded walks over a room's slab list, its creature list and one player's rooms of a
// kind. A damaged list ends the walk at its bound instead of looping.
#include <cstdint>

#include "core/records/person.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/records/room_record.h"

inline constexpr int kMaxSlabWalk = kSlabCount;
inline constexpr int kMaxRoomWalk = kRoomSlots - 1;
inline constexpr int kMaxCreatureWalk = 1000;

inline int slab_number_x(uint32_t slab) { return static_cast<int>(slab % kSlabsPerSide); }
inline int slab_number_y(uint32_t slab) { return static_cast<int>(slab / kSlabsPerSide); }

// Calls fn(slab number) for each slab of the room's list; fn returns false to stop.
template <typename Fn>
void for_each_room_slab(const Room& room, Fn fn) {
  uint32_t slab = room.first_slab;
  for (int n = 0; slab != 0 && slab < kSlabCount && n < kMaxSlabWalk; ++n) {
    const uint32_t next = game.slab_map[slab].next_slab;
    if (!fn(slab)) return;
    slab = next;
  }
}

// Calls fn(room) for each room of the player's list of the kind; fn returns false to stop.
template <typename Fn>
void for_each_room_of_kind(int player, int kind, Fn fn) {
  const Dungeon* dungeon = dungeon_get(player);
  if (!dungeon || kind < 0 || kind >= kRoomKinds) return;
  Room* room = room_get(dungeon->first_room_of_kind[kind]);
  for (int n = 0; room && n < kMaxRoomWalk; ++n) {
    Room* next = room_get(room->next_of_kind);
    if (!fn(*room)) return;
    room = next;
  }
}

// The creature thing of a room's creature list link, or none.
inline Thing* room_list_creature(uint32_t index) {
  Thing* t = thing_get(index);
  return t && t->thing_class == kThingCreature && person_of(*t) ? t : nullptr;
}

// Calls fn(creature) for each creature of the room's list, reading the next link first.
template <typename Fn>
void for_each_room_creature(const Room& room, Fn fn) {
  Thing* t = room_list_creature(room.first_creature);
  for (int n = 0; t && n < kMaxCreatureWalk; ++n) {
    Thing* next = room_list_creature(person_of(*t)->room_next);
    if (!fn(*t)) return;
    t = next;
  }
}

// Calls fn(thing) for each thing on a map cell, reading the next link first so that fn
// may delete the thing it is given; fn returns false to stop.
template <typename Fn>
void for_each_thing_on_cell(int cx, int cy, Fn fn) {
  if (cx < 0 || cy < 0 || cx > 255 || cy > 255) return;
  const uint32_t data = game.map[cy * 256 + cx].data;
  Thing* t = thing_get((data >> 11) & 0x7FF);
  for (int n = 0; t && n < kMaxThingsInUse; ++n) {
    Thing* next = thing_get(t->mapwho_next);
    if (!fn(*t)) return;
    t = next;
  }
}
