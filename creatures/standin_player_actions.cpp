/*
 * Turns hand, tendency and battle requests into journal notes and changes nothing else. The two
 * hand calls also return 0 to their caller.
 */
#include "creatures/standin_player_actions.h"

#include "rooms/standin_player_actions.h"

void toggle_dungeon_tendency(int player, int tendency) { note_standin_action("toggle_dungeon_tendency", player, tendency); }
int pick_up_thing_by_hand(uint16_t thing, int player) {
  note_standin_action("pick_up_thing_by_hand", thing, player);
  return 0;
}
int drop_thing_from_hand(int player, int x, int y, int update) {
  note_standin_action("drop_thing_from_hand", player, x, y, update);
  return 0;
}
void zoom_to_battle(int player, int battle) { note_standin_action("zoom_to_battle", player, battle); }
// With a count of 36, instances 1 to 35 are valid.
int creature_instance_count() { return 36; }
