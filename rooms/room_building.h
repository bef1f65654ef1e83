#pragma once
// Building, selling, splitting and capturing rooms slab by slab, and the room flag.
#include "core/GameStructure.h"
#include "core/records/room_record.h"

// Builds one room slab of the kind on the slab holding map cell (x, y); callers test
// and pay beforehand. None, with nothing changed, when no record can hold the slab.
Room* place_room_slab(int player, int kind, int x, int y);
// Whether a room slab of the kind on the slab holding map cell (x, y) finds a record: a
// free one, the slab's own one-slab room, or a room of the player's of that kind beside
// it to join. Builders pay only then, so a slab that joins a room with every record in
// use costs what any other does.
bool room_record_for_slab(int player, int kind, int x, int y);
// Takes a slab out of its room; the rest is rebuilt so each connected part is a room.
void delete_room_slab(int sx, int sy, int to_dug_path);
void clear_room_slab_contents(int owner, int sx, int sy);
void restore_slab_floor(const Room& room, int sx, int sy, int owner, int to_dug_path);
void remove_slab_from_room(Room& room, int sx, int sy, int to_dug_path);
void reassign_room_creatures(Room& old_room);

// The claim step of a creature on a slab of another player's room.
void room_claim_step(Room& room, Thing& claimer);
int claim_neutral_room(Room& room, Thing& claimer);
int claim_enemy_room(Room& room, Thing& claimer);
void change_room_contents_owner(Room& room, int new_owner);
// Each orthogonally neighbouring wall of another owner that no longer touches land of
// its owner becomes the player's.
void claim_neighbour_walls(int player, int sx, int sy);

void place_room_flag(Room& room);
void delete_room_flag_at(uint32_t slab);
// Efficiency, health, the kind's callbacks and the sparkle, after the slabs changed.
void recompute_room(Room& room);
// A merge moves the absorbed room's creatures and drops its flag.
void move_room_creatures(Room& from, Room& to);
