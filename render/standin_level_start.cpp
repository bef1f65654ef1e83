// STAND-INS for the rendering services of the game and level start (see the header).
#include "render/standin_level_start.h"

#include "kernel/creature_data.h"

#include "kernel/GameStructure.h"


void set_player_view_window(Player& player) {
  player.view_x = 0;
  player.view_y = 0;
  player.view_width = 640;
  player.view_height = 480;
}
