// STAND-INS until the imps' job choice is built: an imp never finds work.
#include "creatures/imp_job_choice.h"

// This and the searches below call nothing and leave the imp as it was, so the order in which a
// caller tries them makes no difference to the result.
int imp_state_job_loop(Thing&) { return 0; }
int imp_state_find_job(Thing&) { return 0; }
int imp_take_job_from_stack(Thing&) { return 0; }
int imp_find_job_near(Thing&) { return 0; }
int imp_random_idle(Thing&) { return 0; }
int imp_take_gold_to_treasury(Thing&) { return 0; }
// Neither the crate nor the trap is marked or reserved by the call.
int imp_fetch_crate_for_trap(Thing&, Thing&) { return 0; }
int imp_near_workshop_crate(Thing&, int32_t) { return 0; }
int imp_near_book(Thing&, int32_t) { return 0; }
int imp_near_body(Thing&, int32_t) { return 0; }
int imp_near_prisoner(Thing&, int32_t) { return 0; }
int imp_near_gold(Thing&, int32_t) { return 0; }
int imp_next_dig_beside(Thing&) { return 0; }
int imp_dig_beside_self(Thing&) { return 0; }
int imp_nearest_dig_task(Thing&) { return 0; }
// The ring number is not checked; any value gives 0.
int imp_claim_ring(Thing&, int) { return 0; }
int imp_convert_ring(Thing&, int) { return 0; }
// Does not go on to imp_claim_ring; the answer is given here directly.
int imp_claim_here_or_ring(Thing&) { return 0; }
int imp_convert_here_or_ring(Thing&) { return 0; }
int imp_nearest_claim_job(Thing&) { return 0; }
int imp_reinforce_ring(Thing&, int) { return 0; }
int imp_reinforce_onward(Thing&) { return 0; }
int imp_nearest_reinforce_job(Thing&) { return 0; }
// The 16-bit argument is ignored, so a stale value does no harm here.
int imp_dig_again(Thing&, uint16_t) { return 0; }
int imp_reinforce_again(Thing&, uint16_t) { return 0; }
