#pragma once
// The temple: praying calms creatures and ends two spells on them; creatures dropped in
// its pool are sacrificed, and the kinds sacrificed give rewards or punishments; objects
// dropped there are offerings.
#include "core/thing.h"
#include "core/records/room_record.h"

void creature_remove_temple_spells(Thing& creature);
int find_prayer_spot(Thing& creature, const Room& temple, Coord3d* spot);
int temple_sacrifice_result(const Coord3d& pos, int kind, int player);
void offer_object_in_temple(Thing& object, int player);
int temple_pray_cleanup(Thing& creature);
int temple_pray_move_check(Thing& creature);
int temple_pool_cleanup(Thing& creature);

int temple_enter_state(Thing& creature);
int temple_pray_state(Thing& creature);
int temple_walk_into_pool_state(Thing& creature);
int temple_sink_state(Thing& creature);
int temple_rise_state(Thing& creature);
