#pragma once
// The searches that send an imp to work: things to fetch near it, slabs to claim,
// convert, dig or reinforce around it or around its last work, and the nearest job of a
// sort on the job stack. Each routes the imp and sets the state it enters on arrival.
#include <cstdint>

#include "core/thing.h"

int imp_find_job_near(Thing& imp);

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

namespace imp {

// Starts a walk to the map cell's centre and sets the pending state.
bool route_imp_to(Thing& imp, int x, int y, int pending);
// An approach to the task and a walk to it; the task's slot and cell are kept (+145,
// +143) and the pending state is 3 for a mine task, 2 otherwise.
bool send_to_dig(Thing& imp, int slot, uint16_t task_cell);
// An approach to the wall and a walk to it, pending state 97; the wall is kept (+141)
// and, for a new wall, the progress restarts.
bool send_to_reinforce(Thing& imp, uint16_t wall_centre, bool new_wall = true);
// A room of the kind reachable with room for one more (storage for books and crates);
// when none, a local owner whose rooms of the kind are all full hears the message.
bool reachable_room_with_space(Thing& imp, int kind, int message, bool only_if_available = false);
bool reachable_room_with_storage(Thing& imp, int kind, int message, bool only_if_available = false);
// The owner's event for a book, special box or crate an imp sets off to fetch.
void raise_carry_event(const Thing& imp, const Thing& object);
// The trap or door kind a crate stands for.
int crate_trap_kind(const Thing& crate);

}  // namespace imp
