/*
 * Notes the request to open the main panel, nothing more.
 */
#include "gui/standin_possession_menus.h"

#include "rooms/standin_player_actions.h"

void open_main_panel() { note_standin_action("open_main_panel"); }
