/*
 * View type and work state are narrowed to a byte and stored in the player record; argument is not
 * kept.
 */
#include "kernel/standin_kernel_services.h"

#include <cstring>

#include "kernel/GameStructure.h"

void set_player_view_type(Player& player, int view_type) { player.view_type = static_cast<uint8_t>(view_type); }

void set_player_work_state(Player& player, int state, int argument) {
  player.work_state = static_cast<uint8_t>(state);
}

StandinScreenState standin_screen_state;
