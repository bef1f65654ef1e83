#pragma once
// The torture room: victims on the room's devices lose health, grow angry and may break
// (a reveal, a change of side, or a ghost); volunteers of kinds that enjoy it.
#include "core/thing.h"
#include "core/records/room_record.h"

inline constexpr int kTortureDeviceModel = 125;

void start_torture_of_creature(Thing& creature, Room& room);
int torture_step(Thing& creature, Room& room, int pending_state);
int torture_outcome(Thing& creature);
int reveal_dungeon_to_torturer(Thing& creature, int player);
int torture_state_cleanup(Thing& creature);
int torture_volunteer_move_check(Thing& creature);

int torture_start_state(Thing& creature);
int torture_state(Thing& creature);
int torture_volunteer_start_state(Thing& creature);
int torture_volunteer_state(Thing& creature);
