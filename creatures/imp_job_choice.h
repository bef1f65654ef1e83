#pragma once
// How an imp chooses its next job: its work mode's loop, the job stack, nearby work,
// idle pauses, and the searches that route it to a job.
#include <cstdint>

#include "core/thing.h"

int imp_state_job_loop(Thing& imp);
int imp_state_find_job(Thing& imp);
// 1 taken, -1 the entry was dropped, 0 nothing left.
int imp_take_job_from_stack(Thing& imp);
int imp_find_job_near(Thing& imp);
int imp_random_idle(Thing& imp);
int imp_take_gold_to_treasury(Thing& imp);
// A range below 0 means no limit.
int imp_fetch_crate_for_trap(Thing& imp, Thing& trap);
int imp_near_workshop_crate(Thing& imp, int32_t range);
int imp_near_book(Thing& imp, int32_t range);
int imp_near_body(Thing& imp, int32_t range);
int imp_near_prisoner(Thing& imp, int32_t range);
int imp_near_gold(Thing& imp, int32_t range);
int imp_next_dig_beside(Thing& imp);
int imp_dig_beside_self(Thing& imp);
int imp_nearest_dig_task(Thing& imp);
int imp_claim_ring(Thing& imp, int rings);
int imp_convert_ring(Thing& imp, int rings);
int imp_claim_here_or_ring(Thing& imp);
int imp_convert_here_or_ring(Thing& imp);
int imp_nearest_claim_job(Thing& imp);
int imp_reinforce_ring(Thing& imp, int rings);
int imp_reinforce_onward(Thing& imp);
int imp_nearest_reinforce_job(Thing& imp);
int imp_dig_again(Thing& imp, uint16_t task_cell);
int imp_reinforce_again(Thing& imp, uint16_t slab_cell);
