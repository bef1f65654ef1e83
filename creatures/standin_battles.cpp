// STAND-INS until battles are built: no battle is ever formed.
#include "creatures/battles.h"

#include "rooms/standin_player_actions.h"

void clear_battles() {}
void add_creature_to_battle(Thing&, Thing*) {}
void remove_creature_from_battle(Thing&) {}
void remove_creature_from_battle_quiet(Thing&) {}
int battle_find_first_for_player(int) { return 0; }
int battle_next_for_player(int, int) { return 0; }
int battle_prev_for_player(int, int) { return 0; }
// Passes the player and battle on to note_standin_action and returns 1 whatever the battle number,
// so the result does not tell whether such a battle exists.
int zoom_to_battle(int player, int battle) {
  note_standin_action("zoom_to_battle", player, battle);
  return 1;
}
