#pragma once
// Thing storage and the other pools of the game structure: allocation and freeing of
// things, creature control records, rooms and action points; the class lists; the
// pointer tables; the per-thing checksum; and the range-checked accessors through
// which every index kept in the structure is read.
#include <cstdint>

#include "core/GameStructure.h"

// Pointer tables from index to record, rebuilt by init_thing_tables. Entry 2048 (256
// for persons) is the end of its block.
extern Thing* thing_pointers[kThingSlots + 1];
extern Person* person_pointers[kPersonSlots + 1];
extern Column* column_pointers[kColumnSlots + 1];

void init_thing_tables();

// Accessors: an index that is 0 or out of range gives none (nullptr). The ones every
// creature turn goes through many times are inline.
inline Thing* thing_get(uint32_t index) { return index == 0 || index >= kThingSlots ? nullptr : &game.things[index]; }
inline Person* person_get(uint32_t index) {
  return index == 0 || index >= kPersonSlots ? nullptr : &game.persons[index];
}
Room* room_get(uint32_t index);
ActionPoint* action_point_get(uint32_t number);
inline Player* player_get(int32_t number) {  // players 0..4
  return number < 0 || number >= kPlayerCount ? nullptr : &game.players[number];
}
inline Dungeon* dungeon_get(int32_t player) {  // players 0..4
  return player < 0 || player >= kPlayerCount ? nullptr : &game.dungeons[player];
}
inline Person* person_of(const Thing& thing) { return person_get(thing.person); }  // its control record or none
ThingList* thing_list_get(int32_t list);        // lists 0..12
Packet* player_packet(const Player& player);    // the packet slot it names, or none
Camera* player_camera(Player& player);          // its current camera, or none

// The class list of a thing class, or -1 for a class without one.
int thing_class_list(uint8_t thing_class);

int thing_slot_available(int may_recycle);
// The slot on top of the free stack, cleared and marked in use; none when the pool is
// full (kernel/thing_delete.h recycles effect elements to make room).
Thing* alloc_thing();
// Whether the thing is a slot of the pool that is in use and so can be freed.
bool thing_can_be_freed(const Thing& thing);
// Returns the thing's slot to the free stack and clears it. It undoes no link to the
// thing: delete_thing does that first. A thing not in use is reported and left alone.
void free_thing(Thing& thing);
// Every thing slot, control record, room and action point freed as it is, with no
// unlinking: what remains of a wipe once every thing was deleted.
void free_all_slots();

uint32_t free_creature_control_index();
Person* alloc_creature_control();

uint32_t free_room_index();
Room* alloc_room();
void free_room(Room* room);

ActionPoint* alloc_action_point(int32_t number);

void add_thing_to_class_list(Thing& thing, int list);
// Changes whenever the list may have changed (a thing joined or left it, or the game
// structure was replaced): what a walk of the list found stays true while it is the same.
// Local to this machine.
uint32_t class_list_version(int list);
// Counts the writes that can change a cell's floor, ceiling or solidity (its column
// index, its ceiling bits, its flags from its slab, the columns themselves) and every
// replacement of the game structure, so that a walk of the cells under a thing kept from
// earlier is known to hold while the count has not moved. Machine-local, never saved.
extern uint32_t map_shape_writes;
void remove_thing_from_class_list(Thing& thing, int list);

int32_t get_thing_checksum(const Thing& thing);
Player* get_holding_player(const Thing& thing);

