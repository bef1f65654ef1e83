#pragma once
// The rooms' rows of the creature state table: their process, cleanup and move checks.
#include "core/thing.h"

void register_room_states();
// The move check of the neutral creatures' wandering state.
int neutral_wanders_move_check(Thing& creature);
