#pragma once
// STAND-INS for the lair, hatchery and training services that a creature's needs and
// free will call, until those room kinds are built. Each gives the neutral answer.
#include "kernel/thing.h"
#include "rooms/room_record.h"

// None: no lair room is chosen.
Room* lair_choose_room(Thing& creature);
// 0: no totem is placed.
int lair_place_totem(Thing& creature, Room& room);
// 0: the creature is never at its lair.
int creature_in_own_lair(const Thing& creature);
// Hungry while the meals count runs past the kind's hunger rate.
int creature_is_hungry(const Thing& creature);
// 1 when the kind does not refuse the job of the room's kind.
int creature_kind_lacks_room_job(const Thing& creature, const Room& room);
// 0: training is never paid for.
int dungeon_can_pay_training(const Thing& creature);
