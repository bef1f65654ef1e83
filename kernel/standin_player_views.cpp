/*
 * Pausing and leaving change the game's flags here, while the instance choice and
 * resynchronisation are just noted and the view controls do nothing.
 */
#include "kernel/standin_player_views.h"

#include "kernel/GameStructure.h"
#include "kernel/program_state.h"
#include "rooms/standin_player_actions.h"

void update_pointer_light(Player&, const Packet&) {}
void process_player_work_state(int) {}
void process_possession_controls(Player&, const Packet&) {}
void choose_possession_instance(Player& player, int instance) {
  note_standin_action("choose_possession_instance", player.player_number, instance);
}
void process_parchment_view(Player&, const Packet&) {}

void set_game_paused(int pause, int menu) {
  note_standin_action("set_game_paused", pause, menu);
  // The other bits of the flag byte are kept; the menu argument is noted but not used.
  if (pause) game.header.flags12 |= kGamePaused;
  else game.header.flags12 = static_cast<uint8_t>(game.header.flags12 & ~kGamePaused);
}

void player_leave_game(Player& player, int quit) {
  note_standin_action("player_leave_game", player.player_number, quit);
  // In a network game a remote player who leaves keeps the in-use flag and becomes computer
  // controlled, so the level goes on with that player.
  if (game.header.network_flags & kNetworkGame) {
    if (player.player_number != local_player_number) player.flags |= kPlayerComputer;
    else leave_level = true;
    return;
  }
  player.flags = static_cast<uint8_t>(player.flags & ~kPlayerInUse);
  if (player.player_number == local_player_number) {
    leave_level = true;
    if (quit) quit_game = true;
  }
}

void resync_game() { note_standin_action("resync_game"); }

