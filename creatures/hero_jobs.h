#pragma once
// Heroes' jobs: choosing a target player, stealing gold, attacking imps, carrying
// objects, damaging rooms, and tunnellers digging toward a dungeon.
#include <cstdint>

#include "core/thing.h"

int hero_go_steal_gold(Thing& hero, int player);
int hero_go_attack_imps(Thing& hero, int player);
Thing* find_hero_gate(Thing& creature);
int hero_tunnel_to_dungeon(Thing& creature, int player, const Coord3d& pos);
int hero_tunnel_to_position(Thing& creature, const Coord3d& pos);
void hero_record_visited_cell(Thing& creature);

// State functions, entered only through the state table.
int hero_chooses_target_state(Thing& creature);
int hero_goes_to_thing_state(Thing& creature);
int hero_goes_to_position_state(Thing& creature);
int hero_drops_object_state(Thing& creature);
int tunneller_chooses_target_state(Thing& creature);
int hero_picks_up_object_state(Thing& creature);
int hero_carries_object_state(Thing& creature);
int hero_damage_room_state(Thing& creature);
// Fills this subsystem's rows of the state table.
void register_hero_job_states();
