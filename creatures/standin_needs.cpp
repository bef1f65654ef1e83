// STAND-INS until needs, pay and sleep are built: no need ever rules a creature.
#include "creatures/needs.h"

#include "creatures/creature_states.h"

// No need is evaluated here, so the need_ functions below are not reached through this call.
void update_creature_needs(Thing&) {}
int creature_need_timer_step(Thing&) { return 0; }
int creature_can_go_to_sleep(const Thing&) { return 0; }
// Neither the creature nor its stats row is read, so no threshold in the data can change the
// answer.
int need_sleep_critical(Thing&, const CreatureStats&) { return 0; }
int need_pay(Thing&, const CreatureStats&) { return 0; }
int need_food(Thing&, const CreatureStats&) { return 0; }
int need_sleep_to_heal(Thing&, const CreatureStats&) { return 0; }

int go_to_lair_to_sleep_state(Thing&) { return 0; }
int sleep_state(Thing&) { return 0; }
// Returns 1 where the sleep states return 0.
int sleep_cleanup(Thing&) { return 1; }
int arrive_at_lair_to_sleep_state(Thing&) { return 0; }

void register_need_states() {
  register_creature_state(25, go_to_lair_to_sleep_state, nullptr, nullptr, nullptr);
  // The only need state with a cleanup, so it fills the third slot as well as the handler.
  register_creature_state(26, sleep_state, sleep_cleanup, nullptr, nullptr);
  register_creature_state(89, arrive_at_lair_to_sleep_state, nullptr, nullptr, nullptr);
}
