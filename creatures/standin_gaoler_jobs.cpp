// STAND-INS until the Gaoler creatures' jobs are built: no job is chosen, the wander
// lists stay empty, and each state does nothing.
#include "creatures/gaoler_jobs.h"

#include "creatures/creature_states.h"

// The job bits are not looked at, so the answer is 0 for any mask, and creature_choose_job below
// likewise picks nothing.
int creature_model_has_job(const Thing&, uint32_t) { return 0; }
int creature_choose_job(Thing&, uint32_t) { return 0; }
int creature_goto_room_job(Thing&, Room&) { return 0; }
int creature_go_damage_room_at(Thing&, int, int) { return 0; }
int choose_idle_self_spell(Thing&) { return 0; }
int creature_cast_idle_self_spell(Thing&) { return 0; }
void build_wander_list(int, int) {}
// Neither this nor build_wander_list stores a point, which is why get_random_wander_point has none
// to offer.
void refresh_wander_list(Player&, int) {}
int get_random_wander_point(int, int, int32_t& x, int32_t& y) {
  // Both outputs are written even though the result is 0, so a caller that reads them before
  // checking the result still gets defined values.
  x = 0;
  y = 0;
  return 0;
}
int wander_slab_qualifies(int, int, uint32_t) { return 0; }

int creature_idle_state(Thing&) { return 0; }
int called_to_arms_state(Thing&) { return 0; }
int hold_audience_state(Thing&) { return 0; }
// The two cleanups return 1, while the state handlers and move checks return 0.
int hold_audience_cleanup(Thing&) { return 1; }
int go_to_treasury_for_pay_state(Thing&) { return 0; }
int take_pay_state(Thing&) { return 0; }
int take_pay_move_check(Thing&) { return 0; }
int gather_at_point_state(Thing&) { return 0; }
int wait_at_door_state(Thing&) { return 0; }
int angry_wander_state(Thing&) { return 0; }
int stalk_enemy_state(Thing&) { return 0; }
int stalk_enemy_cleanup(Thing&) { return 1; }
int at_call_to_arms_state(Thing&) { return 0; }
int wander_state(Thing&) { return 0; }
int damage_rooms_state(Thing&) { return 0; }
int damage_rooms_move_check(Thing&) { return 0; }
int wander_dungeon_state(Thing&) { return 0; }

// Ties each state number to its handler. The third argument takes a cleanup and the fifth a move
// check; the fourth is null throughout. The handlers are passed by address, so their signatures
// must stay int(Thing&).
void register_gaoler_job_states() {
  register_creature_state(17, creature_idle_state, nullptr, nullptr, nullptr);
  register_creature_state(39, called_to_arms_state, nullptr, nullptr, nullptr);
  // One of two states here with a cleanup; the other is 115.
  register_creature_state(52, hold_audience_state, hold_audience_cleanup, nullptr, nullptr);
  register_creature_state(75, go_to_treasury_for_pay_state, nullptr, nullptr, nullptr);
  // The move check goes in the last slot, not the cleanup slot; state 135 is set up the same way.
  register_creature_state(76, take_pay_state, nullptr, nullptr, take_pay_move_check);
  register_creature_state(99, gather_at_point_state, nullptr, nullptr, nullptr);
  register_creature_state(108, wait_at_door_state, nullptr, nullptr, nullptr);
  register_creature_state(111, angry_wander_state, nullptr, nullptr, nullptr);
  register_creature_state(115, stalk_enemy_state, stalk_enemy_cleanup, nullptr, nullptr);
  register_creature_state(116, at_call_to_arms_state, nullptr, nullptr, nullptr);
  register_creature_state(123, wander_state, nullptr, nullptr, nullptr);
  register_creature_state(135, damage_rooms_state, nullptr, nullptr, damage_rooms_move_check);
  register_creature_state(137, wander_dungeon_state, nullptr, nullptr, nullptr);
}
