#pragma once
// How an imp chooses its next job: its work mode's loop, the job stack and idle pauses.
// The searches that route it to a job are in creatures/imp_searches.h.
#include <cstdint>

#include "core/thing.h"

int imp_state_job_loop(Thing& imp);
int imp_state_find_job(Thing& imp);
// 1 taken, -1 the entry was dropped, 0 nothing left.
int imp_take_job_from_stack(Thing& imp);
int imp_random_idle(Thing& imp);
int imp_take_gold_to_treasury(Thing& imp);
