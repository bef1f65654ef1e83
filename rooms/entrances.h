#pragma once
// Entrances: creatures arrive through them and leave through them; neutral creatures
// that wander near a player's dungeon heart join that player.
#include "core/thing.h"
#include "core/records/room_record.h"

Thing* create_creature_at_entrance(Room& entrance, int kind);
// Raises event 6 for the player the first time a kind reaches him.
void announce_first_arrival(Thing& creature, int player);
int neutral_joins_player_check(Thing& creature);

int leave_dungeon_state(Thing& creature);
int leave_at_entrance_state(Thing& creature);
int leave_through_entrance_state(Thing& creature);
int dismiss_at_entrance_state(Thing& creature);
int arrived_at_heart_state(Thing& creature);
