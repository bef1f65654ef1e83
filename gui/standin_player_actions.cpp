/*
 * Answers the player-action queries with fixed results and notes the other calls in the action
 * journal. Only activating an event also changes game data.
 */
#include "gui/standin_player_actions.h"

#include "kernel/STRUCTS.h"
#include "rooms/standin_player_actions.h"

int remembered_panel_state() { return 1; }
void end_creature_query(int player) { note_standin_action("end_creature_query", player); }
void close_event_message_bars(int player) { note_standin_action("close_event_message_bars", player); }
void create_floating_spirit(int player) { note_standin_action("create_floating_spirit", player); }
// The call is noted even when the player has no dungeon or the event is 0, negative or too large;
// open_event then keeps its value.
void activate_event(int player, int event) {
  note_standin_action("activate_event", player, event);
  if (Dungeon* d = dungeon_get(player); d && event > 0 && event < kEventSlots) d->open_event = static_cast<uint8_t>(event);
}
int players_are_allied(int a, int b) { return a == b; }
const char* network_player_name(int slot) { return slot >= 0 && slot < 4 ? "Player" : ""; }
int computer_players_in_free_slots() { return 0; }
