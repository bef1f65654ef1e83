// STAND-INS until creature and player instances are built: no instance is available;
// starting one records it as the current instance and its target.
#include "creatures/instances.h"

#include "kernel/STRUCTS.h"

void set_creature_instance(Thing& creature, int instance, uint16_t target, const Coord3d*) {
  if (instance == 0) return;
  if (Person* person = person_of(creature)) {
    person->current_instance = uint8_t(instance);
    person->instance_target = target;
  }
}
void clear_creature_instance(Thing& creature) {
  if (Person* person = person_of(creature)) {
    person->current_instance = 0;
    person->instance_turn = 0;
  }
}
void process_creature_instance(Thing&) {}
int creature_instance_is_available(const Thing&, int) { return 0; }
int creature_instance_has_reset(const Thing&, int) { return 0; }
bool creature_is_using_instance(const Thing& creature) {
  const Person* person = person_of(creature);
  return person && person->current_instance != 0;
}
int set_player_instance(Player&, int, int) { return 1; }
void process_player_instance(Player&) {}
void load_swipe_graphics(Thing&) {}
void free_swipe_graphics() {}
int creature_instance_count() { return 36; }
int creature_instance_anim_slot(int) { return 3; }
