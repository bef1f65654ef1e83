// STAND-INS until combat is built: nobody enters a fight and each fight state does
// nothing.
#include "creatures/combat_states.h"

#include "creatures/creature_states.h"

int creature_choose_combat(Thing&) { return 0; }
void creature_engage_enemy(Thing&, Thing&, int) {}
int add_melee_attacker(Thing&, Thing&) { return 0; }
int add_ranged_attacker(Thing&, Thing&) { return 0; }
void remove_melee_attacker(Thing&, Thing&) {}
void remove_ranged_attacker(Thing&, Thing&) {}
void remove_waiting_fighter(Thing&) {}
// Returns 1 although the functions that add attackers return 0: with no attackers recorded, there
// is nothing left to remove.
int creature_remove_all_attackers(Thing&) { return 1; }
int creature_add_till_death_fight(Thing&, Thing&, int) { return 0; }
void set_creature_flee_position(Thing&) {}
// The coordinate is not written, so it holds no flee position when 0 comes back.
int get_flee_position(const Thing&, Coord3d&) { return 0; }
int start_object_combat(Thing&, Thing&) { return 0; }
int start_door_combat(Thing&, Thing&) { return 0; }
void end_door_fight_when_hit(Thing&) {}
void process_creature_fight(Thing&) {}
void displace_weakest_attacker(Thing&, Thing&, int) {}

int creature_in_combat_state(Thing&) { return 0; }
int creature_in_combat_cleanup(Thing&) { return 1; }
int fight_object_state(Thing&) { return 0; }
int fight_object_cleanup(Thing&) { return 1; }
int fight_door_state(Thing&) { return 0; }
int fight_door_cleanup(Thing&) { return 1; }
int flee_state(Thing&) { return 0; }

// The three fight states are each registered with their own cleanup, while fleeing, 87, has none.
// Each number must stay with its pair of functions, or a state would be ended by the cleanup of
// another.
void register_combat_states() {
  register_creature_state(49, creature_in_combat_state, creature_in_combat_cleanup, nullptr, nullptr);
  register_creature_state(78, fight_object_state, fight_object_cleanup, nullptr, nullptr);
  register_creature_state(86, fight_door_state, fight_door_cleanup, nullptr, nullptr);
  register_creature_state(87, flee_state, nullptr, nullptr, nullptr);
}
