#pragma once
// The prison: prisoners grow hungry, lose health, may rise as skeletons for the jailer,
// eat chickens that wander in, and escape when the prison touches their owner's land.
#include "core/thing.h"
#include "core/records/room_record.h"

int prison_rules(Thing& prisoner);
int prison_feed(Thing& prisoner, Room& prison);
int prison_state_cleanup(Thing& prisoner);

int prison_enter_state(Thing& creature);
int prison_state(Thing& creature);
int prison_tend_state(Thing& creature);
