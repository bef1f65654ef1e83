#include "rooms/standin_instance_callees.h"

#include "rooms/standin_player_actions.h"

void claim_neutral_room(Room&, int player) { note_standin_action("claim_neutral_room", player); }
void claim_enemy_room(Room&, int player) { note_standin_action("claim_enemy_room", player); }
void delete_room_slab(int sx, int sy, int gold_back) { note_standin_action("delete_room_slab", sx, sy, gold_back); }
void destroy_trap(Thing& trap) { note_standin_action("destroy_trap", trap.index); }
void fire_trap_shot(Thing& trap, int32_t angle) { note_standin_action("fire_trap_shot", trap.index, angle); }
void barracks_gather_party(Thing& creature) { note_standin_action("barracks_gather_party", creature.index); }
void add_to_creature_pool(int kind, int amount, int retain_unlimited) {
  note_standin_action("add_to_creature_pool", kind, amount, retain_unlimited);
}
