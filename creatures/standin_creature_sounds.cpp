// STAND-INS (see the header). The footstep byte is the first free byte at +771 of
// the creature record.
#include "creatures/standin_creature_sounds.h"

#include "creatures/movement_standins.h"
#include "creatures/person.h"
#include "kernel/STRUCTS.h"

uint8_t creature_footstep_state(const Thing& creature) {
  const Person* p = person_of(creature);
  return p ? p->unnamed_771[0] : 0;
}

void set_creature_footstep_state(Thing& creature, uint8_t state) {
  if (Person* p = person_of(creature)) p->unnamed_771[0] = state;
}

int creature_walk_frame_reached(const Thing& creature) {
  const Person* p = person_of(creature);
  if (!p || creature.current_frame == (p->walk_animation >> 8)) return 0;
  if (!creature_shows_walk_anim(creature)) return 0;
  return creature.current_frame == 1 ? 1 : creature.current_frame == 4 ? 2 : 0;
}
