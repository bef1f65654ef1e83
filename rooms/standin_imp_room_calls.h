#pragma once
// STAND-INS for the room and dungeon services the imps' jobs call, until the rooms that
// own them are built: a trap kind's shots, and clearing a slab's local dig highlights.
#include "kernel/thing.h"
#include "rooms/room_record.h"

// A trap kind's shots when armed (1) and its visibility bits for the drawing flags (0).
int trap_kind_shot_count(int kind);
int trap_kind_visibility_bits(int kind);
// Clears the local dig highlights on the nine cells of the slab holding the cell.
void clear_slab_display_flags(int cell_x, int cell_y);
