// STAND-INS until the anger jobs are built: anger never rules a creature and each
// anger state does nothing.
#include "creatures/creature_anger.h"

#include "creatures/creature_states.h"

int creature_anger_allowed(const Thing&) { return 0; }
// Returns 0 without reading the stats, so a creature's anger figures have no influence on its
// turn.
int angry_creature_turn(Thing&, const CreatureStats&) { return 0; }
int choose_anger_job(Thing&) { return 0; }

int angry_seek_fight_state(Thing&) { return 0; }
// The move checks have the same signature as the states, so the compiler cannot tell if the two
// are swapped when registered.
int angry_seek_fight_move_check(Thing&) { return 0; }
int angry_go_to_steal_gold_state(Thing&) { return 0; }
int angry_go_to_steal_gold_move_check(Thing&) { return 0; }
int angry_damage_room_state(Thing&) { return 0; }
int angry_damage_room_move_check(Thing&) { return 0; }
int angry_steal_gold_state(Thing&) { return 0; }
int angry_steal_gold_move_check(Thing&) { return 0; }
int angry_damage_wall_state(Thing&) { return 0; }
int angry_seek_wall_state(Thing&) { return 0; }
int angry_seek_wall_move_check(Thing&) { return 0; }
int angry_form_group_state(Thing&) { return 0; }
int angry_form_group_move_check(Thing&) { return 0; }
int hero_go_to_steal_gold_state(Thing&) { return 0; }

// The move check goes in the last argument, after two empty places. States 117 and 131 have no
// check, the other six each have their own. None has a cleanup, so anything a state function sets
// up on a creature would not be taken back through this registration.
void register_anger_states() {
  register_creature_state(59, angry_seek_fight_state, nullptr, nullptr, angry_seek_fight_move_check);
  register_creature_state(112, angry_go_to_steal_gold_state, nullptr, nullptr, angry_go_to_steal_gold_move_check);
  register_creature_state(113, angry_damage_room_state, nullptr, nullptr, angry_damage_room_move_check);
  register_creature_state(114, angry_steal_gold_state, nullptr, nullptr, angry_steal_gold_move_check);
  register_creature_state(117, angry_damage_wall_state, nullptr, nullptr, nullptr);
  register_creature_state(118, angry_seek_wall_state, nullptr, nullptr, angry_seek_wall_move_check);
  register_creature_state(119, angry_form_group_state, nullptr, nullptr, angry_form_group_move_check);
  register_creature_state(131, hero_go_to_steal_gold_state, nullptr, nullptr, nullptr);
}
