#pragma once
// Room utilities: work bonuses, how much a player's rooms want another creature, the
// distance to a room, the rooms' ambient sound, the per-turn room update and its
// perimeter sparkles.
#include <cstdint>

#include "core/GameStructure.h"
#include "core/records/room_record.h"

int32_t scale_creature_value(const Thing& creature, int32_t value);
int room_need_score(int room_kind, int player, int creature_kind);
int32_t distance_to_room(const Coord3d& pos, const Room& room);
void play_ambient_room_sound();

void update_rooms();
void room_sparkle_step(Room& room);
// update_rooms walks every record each turn and keeps no list position; nothing to reset.
void reset_room_update_positions();
// Whether every room byte and room link of the structure (rooms, slabs, creatures)
// names a record or thing in range; the load sanity pass refuses a save otherwise.
int room_indices_valid();
// The room's centre map cell; 0 (and 0, 0) when the index names no room in use.
int room_centre_cell(int room, int* x, int* y);
