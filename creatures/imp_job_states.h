#pragma once
// The states imps pass through while digging, mining, claiming, converting,
// reinforcing and carrying gold to a treasure room.
#include "core/thing.h"

// State functions, entered only through the state table.
int imp_idle_state(Thing& creature);
int imp_arrives_at_dig_state(Thing& creature);
int imp_arrives_at_mine_state(Thing& creature);
int imp_digs_state(Thing& creature);
int imp_mines_state(Thing& creature);
int imp_takes_gold_to_treasury_state(Thing& creature);
int imp_looks_for_next_job_state(Thing& creature);
int imp_arrives_at_claim_path_state(Thing& creature);
int imp_claims_path_state(Thing& creature);
int imp_idle_animation_state(Thing& creature);
int imp_picks_up_gold_state(Thing& creature);
int imp_arrives_at_claim_room_state(Thing& creature);
int imp_claims_room_state(Thing& creature);
int new_imp_emerges_state(Thing& creature);
int imp_arrives_at_reinforce_state(Thing& creature);
int imp_reinforces_state(Thing& creature);
// Fills this subsystem's rows of the state table.
void register_imp_job_states();
