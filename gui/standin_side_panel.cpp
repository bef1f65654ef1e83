/*
 * The list rebuilds do nothing; the panel reset is noted.
 */
#include "gui/standin_side_panel.h"

#include "rooms/standin_player_actions.h"

void compute_tab_list() {}
void update_battle_list() {}
void reset_side_panel_state() { note_standin_action("reset_side_panel_state"); }
