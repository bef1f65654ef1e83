#pragma once
// Lairs: a creature's totem on a lair slab of its owner, where it sleeps and sulks; the
// lair room's accounting of lairs per kind, and the fights with the hated kind there.
#include "core/thing.h"
#include "core/records/room_record.h"

Room* lair_choose_room(Thing& creature);
int move_to_free_lair_slab(Thing& creature, Room& room);
int create_lair_totem(Thing& creature, Room& room);
// The one form of placing a lair: a creature already on its own totem gets 0.
inline int lair_place_totem(Thing& creature, Room& room) { return create_lair_totem(creature, room); }
bool lair_remove_creature(Thing& creature, Room* room);
int delete_lair_totem(Thing& totem);
int setup_move_to_lair(Thing& creature);
// Within one map cell of its totem.
int creature_in_own_lair(const Thing& creature);
Thing* cell_lair_totem(int cx, int cy);
int lair_fight_hated_kind(Thing& creature, Room* room);
void count_lairs(Room& room);

int lair_seek_state(Thing& creature);
int lair_choose_room_state(Thing& creature);
int lair_make_state(Thing& creature);
int lair_make_here_state(Thing& creature);
int lair_enter_room_state(Thing& creature);
int lair_go_sulk_state(Thing& creature);
int lair_start_sulk_state(Thing& creature);
int lair_sulk_state(Thing& creature);
