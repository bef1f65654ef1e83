#include "gui/standin_player_control.h"

#include "rooms/standin_player_actions.h"

int network_service_is_com() { return 0; }
int player_has_battle(int player) {
  note_standin_action("player_has_battle", player);
  return 0;
}
void update_player_battle(int player) { note_standin_action("update_player_battle", player); }
void update_instance_panel_scroll(int instance) { note_standin_action("update_instance_panel_scroll", instance); }
void toggle_side_panel() { note_standin_action("toggle_side_panel"); }
void toggle_side_panel_flag() { note_standin_action("toggle_side_panel_flag"); }
void close_creature_query_panel() { note_standin_action("close_creature_query_panel"); }
