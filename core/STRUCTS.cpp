/*
 * Manages the fixed pools inside the global game structure, where records refer to each other by
 * slot index and 0 means none. Things come from a stack of free indices, while control records and
 * rooms are found by scanning for the first slot without its in-use flag, and action points are
 * claimed by number. Things are also chained into class lists, whose version counters tell a
 * cached walk when it is stale. A thing has to leave its class list before free_thing clears it,
 * because the links live in the thing itself.
 */
#include "core/STRUCTS.h"

#include <cstdio>
#include <cstring>

#include "core/records/person.h"
#include "core/report_error.h"

GameStructure game;

Thing* thing_pointers[kThingSlots + 1];
Person* person_pointers[kPersonSlots + 1];
Column* column_pointers[kColumnSlots + 1];

namespace {

constexpr const char* kModule = "STRUCTS";

// The slot number comes from the thing's position in the array, so the argument must be an element
// of game.things and not a copy.
uint32_t thing_index(const Thing& thing) { return static_cast<uint32_t>(&thing - game.things); }

}  // namespace

namespace {
// Bumped whenever a class list gains or loses a thing, and for every list when the game
// structure is replaced (a load or a resynchronisation calls init_thing_tables).
thread_local uint32_t list_versions[kThingListCount];
}  // namespace

uint32_t map_shape_writes = 0;

// An invalid list gives a constant 0. The counters are thread_local, so a version can only be
// compared with one read on the same thread.
uint32_t class_list_version(int list) {
  return list >= 0 && list < kThingListCount ? list_versions[list] : 0;
}

// Has to run after the game structure is replaced: the new contents make every remembered walk
// stale, even where a list happens to look the same.
void init_thing_tables() {
  for (uint32_t& v : list_versions) ++v;
  ++map_shape_writes;
  // The bound is inclusive, so the last entry points just past the array and must not be
  // dereferenced. Entry 0 points at slot 0, unlike thing_get(0), which gives none.
  for (int i = 0; i <= kThingSlots; ++i) thing_pointers[i] = game.things + i;
  for (int i = 0; i <= kPersonSlots; ++i) person_pointers[i] = game.persons + i;
  for (int i = 0; i <= kColumnSlots; ++i) column_pointers[i] = game.columns + i;
}

Room* room_get(uint32_t index) {
  if (index == 0 || index >= kRoomSlots) return nullptr;
  return &game.rooms[index];
}

ActionPoint* action_point_get(uint32_t number) {
  if (number == 0 || number >= kActionPointSlots) return nullptr;
  return &game.action_points[number];
}

ThingList* thing_list_get(int32_t list) {
  if (list < 0 || list >= kThingListCount) return nullptr;
  return &game.thing_lists[list];
}

Packet* player_packet(const Player& player) {
  if (player.packet_slot >= kPacketSlots) return nullptr;
  return &game.packets[player.packet_slot];
}

Camera* player_camera(Player& player) {
  if (player.current_camera >= 4) return nullptr;
  return &player.cameras[player.current_camera];
}

int thing_class_list(uint8_t thing_class) {
  switch (thing_class) {
    case kThingCreature: return kListCreatures;
    case kThingShot: return kListShots;
    case kThingObject: return kListObjects;
    case kThingEffectElement: return kListEffectElements;
    case kThingDeadCreature: return kListDeadCreatures;
    case kThingEffect: return kListEffects;
    case kThingEffectGenerator: return kListEffectGenerators;
    case kThingTrap: return kListTraps;
    case kThingDoor: return kListDoors;
    case kThingAmbientSound: return kListAmbientSounds;
    case kThingPowerHazard: return kListPowerHazards;
    default: return -1;
  }
}

// A result of 1 does not promise a free slot. With may_recycle set it can also mean that the pool
// is full but an effect element exists to give up; until one is freed, alloc_thing would still
// fail.
int thing_slot_available(int may_recycle) {
  if (game.free_things.used < kMaxThingsInUse) return 1;
  if (!may_recycle) return 0;
  if (game.thing_lists[kListEffectElements].head != 0) return 1;
  report_error(kModule, __LINE__, "Cannot allocate thing structure.");
  const ThingList* l = game.thing_lists;
  char line[160];
  std::snprintf(line, sizeof line, "Creats %d, Objs%d, Bods%d, Trps%d, Drs%d, Shts%d, Effs%d, EffEls%d",
                static_cast<int>(l[kListCreatures].count), static_cast<int>(l[kListObjects].count),
                static_cast<int>(l[kListDeadCreatures].count), static_cast<int>(l[kListTraps].count),
                static_cast<int>(l[kListDoors].count), static_cast<int>(l[kListShots].count),
                static_cast<int>(l[kListEffects].count), static_cast<int>(l[kListEffectElements].count));
  report_error(kModule, __LINE__, line);
  return 0;
}

Thing* alloc_thing() {
  FreeThings& free = game.free_things;
  if (free.used >= kMaxThingsInUse) {
    report_error(kModule, __LINE__, "Cannot allocate a structure! ");
    return nullptr;
  }
  // used counts the slots handed out and is also the position of the next free index: with used at
  // 3, entries[3] is taken and used becomes 4. An entry that is 0, out of range or already in use
  // is refused, and used does not move.
  Thing* thing = thing_get(free.entries[free.used]);
  if (thing == nullptr || (thing->flags & kThingInUse)) {
    report_error(kModule, __LINE__, "Free thing stack is corrupt");
    return nullptr;
  }
  const uint16_t index = free.entries[free.used];
  // Clearing wipes the index as well, so flags and index are written afterwards.
  std::memset(thing, 0, sizeof(Thing));
  thing->flags = kThingInUse;
  thing->index = index;
  free.used = static_cast<uint16_t>(free.used + 1);
  return thing;
}

// The test on used keeps free_thing from decrementing 0, which would wrap the 16-bit counter to
// 65535.
bool thing_can_be_freed(const Thing& thing) {
  const uint32_t index = thing_index(thing);
  return index != 0 && index < kThingSlots && (thing.flags & kThingInUse) && game.free_things.used != 0;
}

void free_thing(Thing& thing) {
  if (!thing_can_be_freed(thing)) {
    report_error(kModule, __LINE__, "Attempt to free a thing that is not in use");
    return;
  }
  FreeThings& free = game.free_things;
  // The reverse of alloc_thing: with used at 5 the index goes into entries[4], so the slot freed
  // last is the next one handed out. The index must be stored before the thing is cleared only in
  // the sense of order; it is taken from the address, not from the thing's own field.
  free.used = static_cast<uint16_t>(free.used - 1);
  free.entries[free.used] = static_cast<uint16_t>(thing_index(thing));
  std::memset(&thing, 0, sizeof(Thing));
}

// Class lists are not reset here, so their heads and counts must already be empty or they would
// lead to cleared slots.
void free_all_slots() {
  // A structure whose stack disagreed with its things (a bad load) may leave some
  // behind; every slot is free from here on.
  for (uint32_t i = 1; i < kThingSlots; ++i) {
    if (game.things[i].flags & kThingInUse) std::memset(&game.things[i], 0, sizeof(Thing));
  }
  // Entry k holds k + 1, which keeps slot 0 out of circulation and makes slot 1 the first one
  // allocated.
  for (int k = 0; k < kMaxThingsInUse; ++k) game.free_things.entries[k] = static_cast<uint16_t>(k + 1);
  game.free_things.used = 0;
  for (int p = 1; p < kPersonSlots; ++p) {
    if (game.persons[p].person_state_flags & kPersonInUse) std::memset(&game.persons[p], 0, sizeof(Person));
  }
  for (int r = 1; r < kRoomSlots; ++r) free_room(&game.rooms[r]);
  for (int a = 1; a < kActionPointSlots; ++a) {
    if (game.action_points[a].flags & 0x01) std::memset(&game.action_points[a], 0, sizeof(ActionPoint));
  }
}

uint32_t free_creature_control_index() {
  for (uint32_t p = 1; p < kPersonSlots; ++p) {
    if (!(game.persons[p].person_state_flags & kPersonInUse)) return p;
  }
  return 0;
}

Person* alloc_creature_control() {
  const uint32_t p = free_creature_control_index();
  if (p == 0) return nullptr;
  Person& person = game.persons[p];
  std::memset(&person, 0, sizeof(Person));
  person.person_state_flags = kPersonInUse;
  // Person indices stay below 256, so the slot number fits in a byte.
  person.index = static_cast<uint8_t>(p);
  return &person;
}

uint32_t free_room_index() {
  for (uint32_t r = 1; r < kRoomSlots; ++r) {
    if (!(game.rooms[r].flags & kRoomInUse)) return r;
  }
  return 0;
}

// Only the flag and the index are set. Other fields keep what the slot held, normally the zeros
// left by free_room, and the caller links the room into its owner's list of that kind.
Room* alloc_room() {
  const uint32_t r = free_room_index();
  if (r == 0) return nullptr;
  Room& room = game.rooms[r];
  room.flags |= kRoomInUse;
  room.index = static_cast<uint16_t>(r);
  return &room;
}

// Unlinks the room from its owner's list for its kind, then clears it. Owner and kind must still
// be the values it was linked under, since they select the list head. Rooms of the neutral player,
// or with an owner or kind out of range, are cleared without touching any list.
void free_room(Room* room) {
  if (room == nullptr || !(room->flags & kRoomInUse)) return;
  const uint16_t self = static_cast<uint16_t>(room - game.rooms);
  Dungeon* dungeon = dungeon_get(room->owner);
  if (room->owner != game.player_numbers.neutral_player_number && dungeon != nullptr &&
      room->kind < kRoomKinds) {
    Room* next = room_get(room->next_of_kind);
    Room* prev = room_get(room->prev_of_kind);
    // For a chain 3, 5, 9, freeing 3 makes 5 the head with no predecessor, while freeing 5 joins 3
    // and 9 directly.
    if (dungeon->first_room_of_kind[room->kind] == self) {
      dungeon->first_room_of_kind[room->kind] = room->next_of_kind;
      if (next != nullptr) next->prev_of_kind = 0;
    } else {
      if (prev != nullptr) prev->next_of_kind = room->next_of_kind;
      if (next != nullptr) next->prev_of_kind = room->prev_of_kind;
    }
  }
  std::memset(room, 0, sizeof(Room));
}

// The caller picks the number, and a point already taken is refused, not overwritten. A negative
// number turns into a huge unsigned one in the cast, so the lookup gives none.
ActionPoint* alloc_action_point(int32_t number) {
  ActionPoint* point = action_point_get(static_cast<uint32_t>(number));
  if (point == nullptr || number < 0) {
    report_error(kModule, __LINE__, "Attempt to allocate an action point out of range");
    return nullptr;
  }
  if (point->flags & 0x01) {
    report_error(kModule, __LINE__, "Attempt to allocate action point over old one");
    return nullptr;
  }
  point->flags |= 0x01;
  point->number = static_cast<uint16_t>(number);
  point->players_inside = 0;
  return point;
}

// New things go in at the head: with head 7, adding 12 gives 12 the successor 7, makes 12 the
// predecessor of 7 and sets head to 12. A walk already under way will not meet the newcomer.
void add_thing_to_class_list(Thing& thing, int list) {
  ThingList* l = thing_list_get(list);
  if (l == nullptr) return;
  if (thing.flags & kThingInClassList) {
    report_error(kModule, __LINE__, "Thing is already in list");
    return;
  }
  const uint16_t self = static_cast<uint16_t>(thing_index(thing));
  ++list_versions[list];
  l->count += 1;
  thing.flags |= kThingInClassList;
  thing.class_prev = 0;
  thing.class_next = static_cast<uint16_t>(l->head);
  if (Thing* old_head = thing_get(static_cast<uint32_t>(l->head))) old_head->class_prev = self;
  l->head = self;
}

// The list must be the one the thing joined, because the flag records membership but not which
// list. A thing in no list is ignored without a report.
void remove_thing_from_class_list(Thing& thing, int list) {
  ThingList* l = thing_list_get(list);
  if (l == nullptr || !(thing.flags & kThingInClassList)) return;
  const uint32_t self = thing_index(thing);
  ++list_versions[list];
  Thing* next = thing_get(thing.class_next);
  Thing* prev = thing_get(thing.class_prev);
  if (static_cast<uint32_t>(l->head) == self) {
    l->head = thing.class_next;
    if (next != nullptr) next->class_prev = 0;
  } else {
    if (prev != nullptr) prev->class_next = thing.class_next;
    if (next != nullptr) next->class_prev = thing.class_prev;
  }
  // The links are gone after this, so a loop that removes things while walking must read
  // class_next beforehand.
  thing.class_next = 0;
  thing.class_prev = 0;
  thing.flags = static_cast<uint8_t>(thing.flags & ~kThingInClassList);
  l->count -= 1;
  if (l->count < 0) report_error(kModule, __LINE__, "List has < 0 structures");
}

int32_t get_thing_checksum(const Thing& thing) {
  // Summed and multiplied in unsigned arithmetic: the checksum wraps by design.
  uint32_t sum = static_cast<uint32_t>(static_cast<int32_t>(thing.owner)) + thing.model +
                 static_cast<uint32_t>(static_cast<int32_t>(thing.health)) + thing.pos.x + thing.pos.y +
                 static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(thing.pos.z))) +
                 thing.thing_class;
  if (thing.thing_class == kThingCreature) {
    sum += thing.current_frame;
    sum += thing.frame_count;
    if (const Person* person = person_of(thing)) {
      sum += person->current_instance;
      sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(person->instance_turn)));
    }
  }
  // Multiplying by the index makes equal contents in different slots count differently: a sum of
  // 100 gives 300 in slot 3 and 400 in slot 4.
  return static_cast<int32_t>(sum * thing.index);
}

// None unless the thing is flagged as controlled, and also none when its owner is not a valid
// player number.
Player* get_holding_player(const Thing& thing) {
  if (!(thing.flags & kThingControlled)) return nullptr;
  return player_get(thing.owner);
}
