#pragma once
// STAND-INS for the room and dungeon services the imps' jobs call, until the rooms that
// own them are built: a trap kind's shots.
#include "kernel/thing.h"
#include "rooms/room_record.h"

// A trap kind's shots when armed (1) and its visibility bits for the drawing flags (0).
int trap_kind_shot_count(int kind);
int trap_kind_visibility_bits(int kind);
