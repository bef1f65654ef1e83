/*
 * Clears only the creature's own lair_room; the room argument is unused and both updates are
 * empty.
 */
#include "rooms/standin_room_services.h"

#include "kernel/STRUCTS.h"

void lair_remove_creature(Thing& creature, Room* room) {
  if (Person* person = person_of(creature)) person->lair_room = 0;
}

void update_rooms() {}
void play_ambient_room_sound() {}
