// STAND-INS for the room-kind behaviour (see the header).
#include "rooms/standin_room_kinds.h"

#include "creatures/person.h"
#include "kernel/STRUCTS.h"
#include "kernel/thing_create.h"

void count_lairs(Room&) {}
void count_hatchery_food(Room&) {}
void count_graveyard_bodies(Room&) {}
void hatchery_grow_food(Room&) {}
// The room argument is unused, and a creature without a person record is left unchanged.
void lair_remove_creature(Thing& creature, Room*) {
  if (Person* person = person_of(creature)) person->lair_room = 0;
}
int creature_can_train(const Thing&) { return 0; }
int setup_move_to_lair(Thing&) { return 0; }
void creature_remove_temple_spells(Thing&) {}
void food_thing_remove(Thing& food) { free_thing(food, 0); }

// A cell is 256 units wide, so adding 128 gives its middle: centre cell 10 becomes 2688. The
// height is passed as 0, and the result of create_creature is handed back as it is.
Thing* create_creature_at_entrance(Room& entrance, int kind) {
  Coord3d at{uint16_t(entrance.centre_x * 256 + 128), uint16_t(entrance.centre_y * 256 + 128), 0};
  return create_creature(at, kind, entrance.owner);
}
