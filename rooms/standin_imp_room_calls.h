#pragma once
// STAND-INS for the room and dungeon services the imps' jobs call, until the rooms that
// own them are built: paying for training, laying a body in a graveyard, a trap kind's
// shots, and clearing a slab's local dig highlights.
#include "kernel/thing.h"
#include "rooms/room_record.h"

// Never: the owner is not asked to pay.
int dungeon_can_pay_training(const Thing& creature);
// The room's used capacity rises by one ("Graveyard has no space for another corpse"
// when it is full).
void add_body_to_graveyard(Room& room, Thing& body);
// A trap kind's shots when armed (1) and its visibility bits for the drawing flags (0).
int trap_kind_shot_count(int kind);
int trap_kind_visibility_bits(int kind);
// Clears the local dig highlights on the nine cells of the slab holding the cell.
void clear_slab_display_flags(int cell_x, int cell_y);
