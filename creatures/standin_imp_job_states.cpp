// STAND-INS until the imp job states are built: each state does nothing.
#include "creatures/imp_job_states.h"

#include "creatures/creature_states.h"

// The imp's state and position are left alone, so a handler here never moves the imp on to another
// state by itself.
int imp_idle_state(Thing&) { return 0; }
int imp_arrives_at_dig_state(Thing&) { return 0; }
int imp_arrives_at_mine_state(Thing&) { return 0; }
int imp_digs_state(Thing&) { return 0; }
int imp_mines_state(Thing&) { return 0; }
// Does not call imp_take_gold_to_treasury; carried gold stays where it is.
int imp_takes_gold_to_treasury_state(Thing&) { return 0; }
int imp_looks_for_next_job_state(Thing&) { return 0; }
int imp_arrives_at_claim_path_state(Thing&) { return 0; }
int imp_claims_path_state(Thing&) { return 0; }
int imp_idle_animation_state(Thing&) { return 0; }
int imp_picks_up_gold_state(Thing&) { return 0; }
int imp_arrives_at_claim_room_state(Thing&) { return 0; }
int imp_claims_room_state(Thing&) { return 0; }
int new_imp_emerges_state(Thing&) { return 0; }
int imp_arrives_at_reinforce_state(Thing&) { return 0; }
int imp_reinforces_state(Thing&) { return 0; }

// Ties the imp state numbers to their handlers. Number and handler belong together in each row,
// since handlers share one signature and the compiler would accept two swapped rows. The last
// three arguments are null throughout: these states have no cleanup and no move check.
void register_imp_job_states() {
  register_creature_state(1, imp_idle_state, nullptr, nullptr, nullptr);
  register_creature_state(2, imp_arrives_at_dig_state, nullptr, nullptr, nullptr);
  register_creature_state(3, imp_arrives_at_mine_state, nullptr, nullptr, nullptr);
  register_creature_state(4, imp_digs_state, nullptr, nullptr, nullptr);
  register_creature_state(5, imp_mines_state, nullptr, nullptr, nullptr);
  // State 6 is not registered here; the numbers have gaps, so they cannot be derived by counting
  // the rows.
  register_creature_state(7, imp_takes_gold_to_treasury_state, nullptr, nullptr, nullptr);
  register_creature_state(8, imp_looks_for_next_job_state, nullptr, nullptr, nullptr);
  register_creature_state(9, imp_arrives_at_claim_path_state, nullptr, nullptr, nullptr);
  register_creature_state(10, imp_claims_path_state, nullptr, nullptr, nullptr);
  // The numbers jump from 10 to 69, as the imp states do not form one block.
  register_creature_state(69, imp_idle_animation_state, nullptr, nullptr, nullptr);
  register_creature_state(70, imp_picks_up_gold_state, nullptr, nullptr, nullptr);
  register_creature_state(73, imp_arrives_at_claim_room_state, nullptr, nullptr, nullptr);
  register_creature_state(74, imp_claims_room_state, nullptr, nullptr, nullptr);
  register_creature_state(81, new_imp_emerges_state, nullptr, nullptr, nullptr);
  register_creature_state(97, imp_arrives_at_reinforce_state, nullptr, nullptr, nullptr);
  // Pairs with state 97 above, which handles the arrival.
  register_creature_state(98, imp_reinforces_state, nullptr, nullptr, nullptr);
}
